// The navigations and reads of a full LinkedIn review done by Playwright driving the same
// Chromium against the sandbox, as the peer of run-ctl-bench's "lumiveilctl review LinkedIn ID".
// One run is what the agent's timed reviews do: their browser (the browser keeper's, which
// outlives a lumiveilctl run) still has the session of the run before, so the login loads the
// home page and reads its account menu (the member id of its link, its picture's "alt") without
// signing in; then the ten settings actions, each in a new page as the agent gives each action
// its own browser host:
//   activity broadcast   /settings/activity-broadcasts    one check box
//   activity feed        /settings/activity-visibility    the permission list
//   connections          /settings/connection-visibility  the permission list
//   what others see      /settings/wvmp-visibility        three radios
//   photo                /profile/edit-picture-info       three radios of the picture dialog
//   viewers box          /settings/browse-map             one check box
//   security             /settings/security-v2            one check box
//   partner InMail       /settings/partner-inmail         two check boxes
//   messages             /settings/email-accept           two radios, eight check boxes
//   invitations          /settings/invite-receive         three radios
//
//   NODE_PATH=<dir with playwright-core> node linkedin_review_playwright.js \
//       --sandbox build/<dir>/bin/LumiveilSandbox [--runs 3] [--engine-ms <review median>] \
//       [--seed bench/agent/linkedin-full-account.json] [--verbose]
//
// Without --seed the sandbox's defaults are used for a built-in account (every setting wide
// open). The seed's first LinkedIn account is the one signed in.
//
// Each run has a new browser and context, whose start is timed apart, then signs in as the
// agent's login does without a session (the home page, which signed out has no form, the
// sign-in page /uas/login, its form sent), timed apart as well: a lumiveilctl run whose browser
// has no session pays it on top of the review.
//
// Prints the median of the runs' reviews and, given the engine's time, the ratio engine /
// Playwright. A whole lumiveilctl run also starts its program (and, with no browser kept, its
// browser): the median of starting Chromium and opening a context is printed as well, and the
// ratio to review + start.

'use strict';

const { loadSeed, part, runPeer, main } = require('./peer_run');

const builtInSeed = {
    linkedinAccounts: [{ id: '40512', email: 'linda@example.com', password: 'linda-password', name: 'Linda Example' }],
};

const { seed, account } = loadSeed('linkedinAccounts', builtInSeed);

// The reads of the agent's controls, all in one evaluation as each is a plain form control:
// a check box's state; a permission list's selected option value; the checked radio of a group
// (its index in ids, null when none is checked). A missing control fails the read.
function readControls(page, controls) {
    return page.evaluate((controls) => controls.map(([kind, ids]) => {
        const elements = ids.map((id) => document.getElementById(id));
        if (elements.includes(null)) return undefined;
        if (kind === 'box') return elements[0].checked;
        if (kind === 'list') {
            const list = elements[0];
            return list.selectedIndex >= 0 ? list.options[list.selectedIndex].value : undefined;
        }
        const index = elements.findIndex((e) => e.checked);
        return index >= 0 ? index : null;
    }), controls);
}

const box = (id) => ['box', [id]];
const list = (id) => ['list', [id]];
const radios = (suffix, values) => ['radios', values.map((v) => v + suffix)];
const categories = ['Career opportunities', 'Expertise requests', 'Consulting offers', 'Business deals', 'New ventures',
    'Personal reference requests', 'Job inquiries', 'Requests to reconnect'];

// Each action: its page and its controls, in the order the agent reads them.
const actions = [
    ['activity broadcast', '/settings/activity-broadcasts', [box('activity-activity-editActivityBroadcasts')]],
    ['activity feed', '/settings/activity-visibility', [list('activityFeed-editActivityFeed')]],
    ['connections', '/settings/connection-visibility', [list('browseConnections-editBrowseConnections')]],
    ['what others see', '/settings/wvmp-visibility', [radios('-wvmpParam-editWVMP', ['F', 'A', 'H'])]],
    ['photo', '/profile/edit-picture-info',
        [radios('-pictureVisibility-editPictureVisibilityForm-id', ['EVERYONE', 'NETWORK', 'CONNECTIONS'])]],
    ['viewers box', '/settings/browse-map', [box('browseMapParam-browseMapParam-browseMap')]],
    ['security', '/settings/security-v2', [box('fullSsl-fullSsl-editSecurity')]],
    ['partner InMail', '/settings/partner-inmail', [
        box('marketingPartnerParam-marketingPartnerParam-editPartnerInMail'),
        box('hiringCampaignParam-hiringCampaignParam-editPartnerInMail'),
    ]],
    ['messages', '/settings/email-accept', [
        radios('-receivingOpportunities-requestsSettings', ['im', 'in']),
        ...categories.map((c) => box(c + '-proposalAccepts-requestsSettings')),
    ]],
    ['invitations', '/settings/invite-receive', [radios('-inviteReceiveParam-editInviteReceive',
        ['BLOCK_NO_INVITATIONS', 'BLOCK_RECONNECT_ACCEPT_STD', 'BLOCK_ALL'])]],
];

// The account menu of the page: the digits after "?id=" of its link and its first picture's
// "alt". The read fails without the account.
async function readAccount(page) {
    const menu = await page.evaluate(() => {
        const link = Array.from(document.querySelectorAll('a')).find((a) => a.className.includes('account-toggle'));
        const match = link ? /\?id=(\d+)/.exec(link.getAttribute('href') || '') : null;
        const picture = link ? link.querySelector('img') : null;
        return { id: match ? match[1] : '', name: picture ? picture.getAttribute('alt') : '' };
    });
    if (menu.id !== account.id || !menu.name) throw new Error('the account menu reads ' + JSON.stringify(menu));
    return menu;
}

// Signs in as the agent's login does in a browser without the session: the home page (which
// signed out has no form), the sign-in page, its form sent, the account read on the page it
// leads to. Timed apart from the review: the agent's browser (the keeper's, which outlives a
// lumiveilctl run) keeps the session from run to run, so only the first run signs in.
async function signIn(context, base) {
    const page = await context.newPage();
    await page.goto(base + '/', { waitUntil: 'load' });
    if (await page.locator('#login').count()) throw new Error('the signed-out home page has a sign-in form');
    await page.goto(base + '/uas/login?&trk=hb_signin', { waitUntil: 'load' });
    await page.fill('#session_key-login', account.email);
    await page.fill('#session_password-login', account.password);
    await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.locator('#login').evaluate((f) => f.submit())]);
    const menu = await readAccount(page);
    await page.close();
    return menu;
}

async function review(context, base) {
    // The login with the session kept: the home page and its account menu.
    part('');
    const home = await context.newPage();
    await home.goto(base + '/', { waitUntil: 'load' });
    part('login', await readAccount(home));
    await home.close();
    let pages = 1;
    for (const [name, path, controls] of actions) {
        const page = await context.newPage();
        await page.goto(base + path, { waitUntil: 'load' });
        const values = await readControls(page, controls);
        if (values.some((v) => v === undefined || v === null)) {
            throw new Error(`nothing read by ${name} on ${path}: ${JSON.stringify(values)}`);
        }
        ++pages;
        await page.close();
        part(name, values);
    }
    return pages;
}


main(() => runPeer({
    name: 'linkedin',
    seed,
    bases: (sites) => {
        if (!sites.LinkedIn) throw new Error('the sandbox printed no LinkedIn address');
        return sites.LinkedIn;
    },
    signIn,
    review,
    actions: actions.length,
}));
