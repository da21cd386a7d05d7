// The navigations and reads of a full Twitter review done by Playwright driving the same
// Chromium against the sandbox, as the peer of run-ctl-bench's "lumiveilctl review Twitter ID".
// One run is what the agent's timed reviews do: their browser (the browser keeper's, which
// outlives a lumiveilctl run) still has the session of the run before, so the login loads the
// home page and reads the current user's mini profile ("data-user-id", the full name) without
// signing in; then the one settings action, the privacy page, in a new page as the agent gives
// each action its own browser host: /settings, a real click on its link to /settings/security,
// and the five check boxes there (the cookie personalization box may be missing).
//
//   NODE_PATH=<dir with playwright-core> node twitter_review_playwright.js \
//       --sandbox build/<dir>/bin/LumiveilSandbox [--runs 3] [--engine-ms <review median>] \
//       [--seed bench/agent/twitter-full-account.json] [--verbose]
//
// Without --seed the sandbox's defaults are used for a built-in account (every setting wide
// open). The seed's first Twitter account is the one signed in, by its e-mail (else its screen
// name), as lumiveilctl adds it.
//
// Each run has a new browser and context, whose start is timed apart, then signs in as the
// agent's login does without a session (the home page's form filled and sent), timed apart as
// well: a lumiveilctl run whose browser has no session pays it on top of the review.
//
// Prints the median of the runs' reviews and, given the engine's time, the ratio engine /
// Playwright. A whole lumiveilctl run also starts its program (and, with no browser kept, its
// browser): the median of starting Chromium and opening a context is printed as well, and the
// ratio to review + start.

'use strict';

const { loadSeed, part, runPeer, main } = require('./peer_run');

const builtInSeed = {
    twitterAccounts: [{
        id: '7012345', screenName: 'tess_example', email: 'tess@example.com', password: 'tess-password',
        name: 'Tess Example',
    }],
};

const { seed, account } = loadSeed('twitterAccounts', builtInSeed);
const login = account.email || account.screenName || 'user' + account.id;

// The privacy page's boxes, in the order the agent reads them, and whether each must be there.
const boxes = [
    ['user_protected', true],
    ['user_geo_enabled', true],
    ['user_discoverable_by_email', true],
    ['use_cookie_personalization', false],
    ['allow_ads_personalization', true],
];
const actions = ['privacy'];

// The current user's mini profile of the page: its "data-user-id", and its full name or else its
// "data-screen-name". The read fails without the account.
async function readAccount(page) {
    const user = await page.evaluate(() => {
        const current = Array.from(document.getElementsByClassName('current-user'))[0];
        const group = current ? current.getElementsByClassName('account-group js-mini-current-user')[0] : null;
        if (!group) return { id: '', name: '' };
        const fullName = group.getElementsByClassName('fullname')[0];
        return {
            id: group.getAttribute('data-user-id') || '',
            name: (fullName && fullName.innerText) || group.getAttribute('data-screen-name') || '',
        };
    });
    if (user.id !== account.id || !user.name) throw new Error('the mini profile reads ' + JSON.stringify(user));
    return user;
}

// Signs in as the agent's login does in a browser without the session: the home page's form
// filled and sent, the account read on the page it leads to. Timed apart from the review: the
// agent's browser (the keeper's, which outlives a lumiveilctl run) keeps the session from run to
// run, so only the first run signs in.
async function signIn(context, base) {
    const page = await context.newPage();
    await page.goto(base + '/', { waitUntil: 'load' });
    const form = page.locator('form[class*="clearfix signin js-signin"]').first();
    await form.locator('[name="session[username_or_email]"]').fill(login);
    await form.locator('[name="session[password]"]').fill(account.password);
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), form.evaluate((f) => f.submit())]);
    const user = await readAccount(page);
    await page.close();
    return user;
}

// The privacy action: /settings, a click in the middle of the security link (the page follows
// its links on a person's clicks), then the boxes of the page it leads to.
async function privacy(context, base) {
    const page = await context.newPage();
    await page.goto(base + '/settings', { waitUntil: 'load' });
    await Promise.all([
        page.waitForURL((url) => url.pathname === '/settings/security', { waitUntil: 'load' }),
        page.locator('a[href*="/settings/security"]').first().click(),
    ]);
    const values = await page.evaluate((boxes) => boxes.map(([id, required]) => {
        const element = document.getElementById(id);
        return element ? element.checked : required ? undefined : 'absent';
    }), boxes);
    await page.close();
    if (values.includes(undefined)) throw new Error('nothing read by privacy: ' + JSON.stringify(values));
    return values;
}

async function review(context, base) {
    // The login with the session kept: the home page and its mini profile.
    part('');
    const home = await context.newPage();
    await home.goto(base + '/', { waitUntil: 'load' });
    part('login', await readAccount(home));
    await home.close();
    part('privacy', await privacy(context, base));
    // The home page, /settings and /settings/security.
    return 3;
}


main(() => runPeer({
    name: 'twitter',
    seed,
    bases: (sites) => {
        if (!sites.Twitter) throw new Error('the sandbox printed no Twitter address');
        return sites.Twitter;
    },
    signIn,
    review,
    actions: actions.length,
}));
