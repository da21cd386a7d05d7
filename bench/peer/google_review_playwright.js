// The navigations and reads of a full Google+ review done by Playwright driving the same
// Chromium against the sandbox, as the peer of run-ctl-bench's "lumiveilctl review Google+ ID".
// One run is what the agent's review does: the sign-in through the accounts host (sign-out
// first, the sign-in form, the redirects that give the three hosts their session), the account
// row of /settings/general-light, then the seven settings actions, each in a new page as the
// agent gives each action its own browser host:
//   who can interact   /settings/plus twice, one privacy selector each, its list opened
//   who can hangout    /settings/plus, the hangout dialog opened, its check box, every row's
//                      list opened and closed by a click on the dialog
//   notifications      /settings/plus, the 44 boxes of the notification grid
//   general            /settings/plus, the four plain boxes and the location ARIA box
//   profile            /settings/plus, the communities box, the message selector's list, the six
//                      ARIA boxes of the profile section
//   photos             /settings/plus, the five photo boxes and the approved taggers' list
//   endorsements       /settings/endorsements on the Google+ host, the "pbe" box
//
//   NODE_PATH=<dir with playwright-core> node google_review_playwright.js \
//       --sandbox build/<dir>/bin/LumiveilSandbox [--runs 3] [--engine-ms <review median>] \
//       [--seed bench/agent/google-full-account.json] [--verbose]
//
// Without --seed the sandbox's default account is used (every setting wide open, two circle
// rows, two approved taggers). The seed's first Google account is the one signed in.
//
// Prints the median of the runs (browser start excluded, as in the Facebook peer) and, given the
// engine's time, the ratio engine / Playwright. A whole lumiveilctl run also starts its browser:
// the median of starting Chromium and opening a context is printed as well, and the ratio to
// reads + start.

'use strict';

const { loadSeed, part, runPeer, main } = require('./peer_run');

const builtInSeed = {
    googleAccounts: [{
        id: '112233445566778899', email: 'gina@example.com', password: 'gina-password', name: 'Gina Example',
    }],
};

const { seed, account } = loadSeed('googleAccounts', builtInSeed);

const PRIVACY_BUTTON = '[class="d-k-l d-y-r-c g-h-f-ck b-qb"]';
const PRIVACY_LIST = '[class="d-r d-r-ih g-h-f-ck-r"]';
const HANGOUT_OPEN = '[class="d-k-l b-c b-c-r qab"]';
const HANGOUT_DIALOG = '[class="g-q m6b"]';
const HANGOUT_BUTTON = '[class="d-k-l d-y-r-c b-qb"]';
const HANGOUT_LIST = '[class="d-r d-r-ih"]';

// The option a selector shows: its list opened (a click at the button's top left corner, as the
// agent clicks), the options' texts, the index of the one the button shows. The list must have
// count options, else the read fails.
async function readSelector(page, button, list, count) {
    await button.click({ position: { x: 1, y: 1 } });
    const options = page.locator(`${list} > [role=option]`);
    await options.nth(count - 1).waitFor();
    const texts = (await options.allInnerTexts()).map((t) => t.trim());
    if (texts.length !== count) throw new Error(`a list of ${texts.length} options, not ${count}`);
    const index = texts.indexOf((await button.innerText()).trim());
    return index >= 0 ? index : null;
}

function privacyRow(page, link) {
    return page.locator('tr').filter({ has: page.locator(`a[href*="${link}"]`) }).last().locator(PRIVACY_BUTTON).first();
}

async function checked(locator) {
    return locator.first().isChecked();
}

// Each action: a list of [base, path] it loads in turn, and the reads on the page after each.
const actions = [
    ['who can interact', [
        ['settings', '/settings/plus', (p) => readSelector(p, privacyRow(p, 'p=who_can_notify_you'), PRIVACY_LIST, 5)],
        ['settings', '/settings/plus', (p) => readSelector(p, privacyRow(p, 'p=who_can_comment'), PRIVACY_LIST, 5)],
    ]],
    ['who can hangout', [
        ['settings', '/settings/plus', async (p) => {
            await p.locator(HANGOUT_OPEN).first().click({ position: { x: 1, y: 1 } });
            const dialog = p.locator(HANGOUT_DIALOG).first();
            await dialog.waitFor();
            const values = [await checked(dialog.locator('[role=checkbox]'))];
            const rows = dialog.locator(HANGOUT_BUTTON);
            const count = await rows.count();
            if (count < 1) return null;
            for (let i = 0; i < count; ++i) {
                values.push(await readSelector(p, rows.nth(i), HANGOUT_LIST, 3));
                // A click on the dialog closes the list and changes nothing else.
                await dialog.click({ position: { x: 1, y: 1 } });
                await p.locator(HANGOUT_LIST).waitFor({ state: 'detached' });
            }
            return values.includes(null) ? null : values;
        }],
    ]],
    ['notifications', [
        ['settings', '/settings/plus', async (p) => {
            const boxes = await p.evaluate(() => Array.from(
                document.querySelectorAll('input[type=checkbox][data-dest][data-bid]'),
                (e) => [e.getAttribute('data-dest'), e.getAttribute('data-bid'), e.checked]));
            // The grid's 44 and the general section's "my circles" box share the keying.
            return boxes.length >= 44 ? boxes : null;
        }],
    ]],
    ['general', [
        ['settings', '/settings/plus', async (p) => [
            await checked(p.locator('#accessibilityMode-optIn')),
            await checked(p.locator('#oz-settings-relateds-section')),
            await checked(p.locator('input[data-dest="1"][data-bid="37"]')),
            await checked(p.locator('#gic, input[class*="gic"]')),
            await checked(p.locator('.dhc [role=checkbox]')),
        ]],
    ]],
    ['profile', [
        ['settings', '/settings/plus', async (p) => {
            const values = [await checked(p.locator('#profiles-profiles-settings-profilePostVisibility'))];
            const section = p.locator('.iac').first();
            values.push(await readSelector(p, section.locator(PRIVACY_BUTTON).first(), PRIVACY_LIST, 5));
            const boxes = section.locator('[role=checkbox]');
            if ((await boxes.count()) < 6) return null;
            for (let i = 0; i < 6; ++i) values.push(await boxes.nth(i).isChecked());
            return values.includes(null) ? null : values;
        }],
    ]],
    ['photos', [
        ['settings', '/settings/plus', async (p) => {
            const values = [];
            for (const id of ['defaultGeoVisibility', 'enableDownload', 'enableNs', 'enableGoogleDrive', 'enableAutoComposite'])
                values.push(await checked(p.locator(`#profiles-photos-settings-${id}`)));
            const list = p.locator('.ikb [role=list]').first();
            values.push(await list.evaluate((e) => e.hasChildNodes()));
            return values;
        }],
    ]],
    ['endorsements', [
        ['plus', '/settings/endorsements', (p) => checked(p.locator('#pbe'))],
    ]],
];

// Signs out and in as the agent's login does, then reads the account row: the profile link's
// id and the name in the row's second cell.
async function signIn(context, bases) {
    const page = await context.newPage();
    const signInPage = bases.accounts + '/ServiceLogin?sacu=1';
    await page.goto(bases.accounts + '/Logout?continue=' + encodeURIComponent(signInPage), { waitUntil: 'load' });
    const form = page.locator('#gaia_loginform');
    await page.fill('#email', account.email);
    if (!(await page.locator('#passwd').isVisible())) {
        // The two-page flow: the e-mail page first.
        await Promise.all([page.waitForNavigation(), form.evaluate((f) => f.submit())]);
    }
    await page.fill('#passwd', account.password);
    await Promise.all([
        page.waitForURL((url) => url.pathname === '/settings/account' || url.pathname === '/settings/personalinfo'),
        form.evaluate((f) => f.submit()),
    ]);
    await page.goto(bases.settings + '/settings/general-light', { waitUntil: 'load' });
    const row = await page.evaluate((plus) => {
        const link = Array.from(document.querySelectorAll('a')).find((a) => (a.getAttribute('href') || '').includes('/about'));
        const tr = link && link.closest('tr');
        const cells = tr ? tr.querySelectorAll('td') : [];
        const span = cells.length >= 2 ? cells[1].querySelector('span') : null;
        const href = link ? link.href : '';
        const id = href.startsWith(plus + '/') ? href.slice(plus.length + 1).split('/')[0] : '';
        return { id, name: span ? span.innerText : '' };
    }, bases.plus);
    await page.close();
    if (row.id !== account.id || !row.name) throw new Error('the account row reads ' + JSON.stringify(row));
    return row;
}

async function review(context, bases) {
    let pages = 1;
    part('');
    part('sign-in', await signIn(context, bases));
    for (const [name, loads] of actions) {
        const page = await context.newPage();
        const values = [];
        for (const [base, path, read] of loads) {
            await page.goto(bases[base] + path, { waitUntil: 'load' });
            const value = await read(page);
            if (value === null || value === undefined) throw new Error(`nothing read by ${name} on ${path}`);
            values.push(value);
            ++pages;
        }
        await page.close();
        part(name, values);
    }
    return pages;
}


// The sign-in is part of the timed review here: the agent's Google+ review signs in every run.
main(() => runPeer({
    name: 'google',
    seed,
    bases: (sites) => {
        const bases = { accounts: sites['Google Accounts'], settings: sites['Google Settings'], plus: sites['Google+'] };
        if (!bases.accounts || !bases.settings || !bases.plus) throw new Error('the sandbox printed no Google addresses');
        return bases;
    },
    review,
    actions: actions.length,
}));
