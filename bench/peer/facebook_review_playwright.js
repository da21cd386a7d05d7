// The navigation and reads of a full Facebook review (the privacy, timeline, tagging and ads
// sections) done by Playwright driving the same Chromium against the sandbox, as the peer of
// bench_facebook's BM_FacebookReview. Like the agent, every section is read in a new page.
//
//   NODE_PATH=<dir with playwright-core> node facebook_review_playwright.js \
//       --sandbox build/<dir>/bin/LumiveilSandbox [--runs 3] [--engine-ms <BM_FacebookReview median>] \
//       [--seed bench/agent/facebook-full-account.json]
//
// With --seed (the account run-ctl-bench uses) it also reads the pages of the profile, the
// applications and the friends: the about sections, the apps rows, the friend lists and the
// friend list's privacy. Those pages come with the profile, apps and friends actions; one the
// sandbox does not serve yet is left out and named on standard error.
//
// Prints the median of the runs and, given the engine's time, the ratio engine / Playwright.

'use strict';

const { spawn } = require('child_process');
const { chromium } = require('playwright-core');

function argument(name, fallback) {
    const i = process.argv.indexOf('--' + name);
    return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

const fs = require('fs');

const builtInSeed = {
    accounts: [{
        id: '100001', email: 'alice@example.com', password: 'alice-pw', name: 'Alice Example', username: 'alice.example',
        settings: {
            composer: 'public', follow: 'public', findemail: 'everyone', findphone: 'everyone', canfriend: 'everyone',
            messagefilter: 'basic', publicSearch: true, posting: 'friends', tagApproval: false, tagging: 'friends_of_friends',
            others: 'friends_of_friends', expansion: 'friends', tagSuggestions: 'friends', tagReview: false,
            adsPlatform: 'friends', adsSocial: 'friends', autoplay: true, old_versions: 'friends',
        },
    }],
};

const seed = argument('seed', '') ? JSON.parse(fs.readFileSync(argument('seed', ''), 'utf8')) : builtInSeed;
const account = seed.accounts[0];

function startSandbox(program) {
    return new Promise((resolve, reject) => {
        // The seed (with its password) goes on standard input: the sandbox takes no accounts on
        // its command line.
        const child = spawn(program, ['--port', '0', '--exit-with-parent', '--seed', '-'],
            { stdio: ['pipe', 'pipe', 'inherit'] });
        child.stdin.end(JSON.stringify(seed));
        let text = '';
        child.stdout.on('data', (chunk) => {
            text += chunk;
            const match = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(text);
            if (match) resolve({ child, port: Number(match[1]) });
        });
        child.on('exit', () => reject(new Error('the sandbox ended: ' + text)));
    });
}

// The audience of a section: the parent of its link in #contentarea, then its selector's
// toggle label, else its popover's label.
async function readAudience(page, link) {
    return page.evaluate((link) => {
        const a = Array.from(document.querySelectorAll('#contentarea a')).find((e) =>
            (e.getAttribute('href') || '').toLowerCase().includes(link) || (e.getAttribute('ajaxify') || '').includes(link));
        const section = a && a.parentElement;
        const toggle = section && section.querySelector('div[class^="uiSelector inlineBlock audienceSelector"] .wrap a');
        if (toggle) return toggle.getAttribute('aria-label') || toggle.innerText;
        const popover = section && section.querySelector('div.uiPopover a span');
        return popover ? popover.innerText : null;
    }, link);
}

const reads = [
    ['/settings?tab=privacy&section=masher', async () => true],
    ['/settings?tab=privacy&section=composer', (p) => readAudience(p, 'section=composer')],
    ['/settings?tab=followers', async (p) => {
        const toggle = p.locator('#contentarea form[action*="follow/enable_follow.php"] div.uiPopover a').first();
        const id = await toggle.getAttribute('id');
        await toggle.click();
        const items = p.locator(`div[data-ownerid="${id}"] a`);
        await items.nth(1).waitFor();
        return [await toggle.innerText(), await items.allInnerTexts()];
    }],
    ['/settings?tab=privacy&section=findemail', (p) => readAudience(p, 'settings?tab=privacy&section=findemail')],
    ['/settings?tab=privacy&section=findphone', (p) => readAudience(p, 'settings?tab=privacy&section=findphone')],
    ['/settings?tab=privacy&section=canfriend', (p) => readAudience(p, 'section=canfriend')],
    ['/settings?tab=privacy&section=messagefilter', (p) => p.locator('input[type=radio]').first().isChecked()],
    ['/settings?tab=privacy&section=search', (p) => p.locator('[name=search_filter_public]').first().isChecked()],
    ['/settings?tab=timeline&section=posting', (p) => readAudience(p, 'posting.php')],
    ['/settings?tab=timeline&section=review', (p) => p.locator('[name=tag_approval_enabled]').first().inputValue()],
    ['/settings?tab=timeline&section=tagging', (p) => readAudience(p, 'tagging.php')],
    ['/settings?tab=timeline&section=others', (p) => readAudience(p, 'others.php')],
    ['/settings?tab=timeline&section=expansion', (p) => readAudience(p, 'expansion.php')],
    ['/settings?tab=timeline&section=suggestions', (p) => p.locator('[name=tag_suggestion_enabled]').first().inputValue()],
    ['/settings?tab=timeline&section=tagreview', (p) => p.locator('[name=tag_review_enabled]').first().inputValue()],
    ['/settings?tab=ads&section=platform', (p) => p.locator('form[action*="/settings/ads/platform.php"] select').first().evaluate((s) => s.selectedIndex)],
    ['/settings?tab=ads&section=social', (p) => p.locator('form[action*="/settings/ads/social.php"] select').first().evaluate((s) => s.selectedIndex)],
    ['/settings?tab=videos', (p) => p.locator('[name=autoplay_enabled]').first().inputValue()],
    ['/settings?tab=privacy', async () => true],
    ['/settings?tab=applications', async (p) => {
        await p.goto(p.url().replace(/\/settings.*$/, '/settings?tab=applications&section=old_versions'), { waitUntil: 'load' });
        return readAudience(p, 'old_versions.php');
    }],
];

// The pages of the profile, apps and friends actions: each read returns what it found, null when
// the page lacks what the action looks for.
const profile = `/${account.username}/about`;
const optionalReads = [
    [`${profile}?section=overview`, (p) => p.locator('#contentarea').count()],
    [`${profile}?section=contact-info`, (p) => p.locator('#contentarea a[ajaxify], #contentarea a[href*="edit"]').count()],
    [`${profile}?section=living`, (p) => p.locator('#pagelet_hometown').count().then((n) => n || null)],
    [`${profile}?section=relationship`, (p) => p.locator('#family-relationships-pagelet').count().then((n) => n || null)],
    [`${profile}?section=education`, (p) => p.locator('#pagelet_edit_eduwork').count().then((n) => n || null)],
    [`${profile}?section=bio`, (p) => p.locator('#contentarea').count()],
    ['/settings?tab=applications', (p) => p.locator('#contentarea li, #contentarea tr').count()],
    ['/bookmarks/lists', (p) => p.locator('#pagelet_seeall_filter li.seeAllItem').count().then((n) => n || null)],
    ['/lists?id=close_friends', (p) => p.locator('#pagelet_friendlist_sidecol a').count().then((n) => n || null)],
    ['/friends', (p) => p.locator('#medley_header_friends').count().then((n) => n || null)],
];

async function main() {
    const runs = Number(argument('runs', '3'));
    const engineMs = Number(argument('engine-ms', '0'));
    const { child, port } = await startSandbox(argument('sandbox', 'LumiveilSandbox'));
    const base = `http://facebook.localhost:${port}`;
    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
    try {
        const context = await browser.newContext();
        const login = await context.newPage();
        await login.goto(base + '/login.php');
        await login.fill('[name=email]', account.email);
        await login.fill('[name=pass]', account.password);
        await Promise.all([login.waitForNavigation(), login.locator('#login_form').evaluate((f) => f.submit())]);
        await login.close();
        // The optional pages the sandbox serves, found once before the timed runs.
        const served = [];
        if (argument('seed', '')) {
            for (const [path, read] of optionalReads) {
                const page = await context.newPage();
                const response = await page.goto(base + path, { waitUntil: 'load' });
                const value = response && response.ok() ? await read(page) : null;
                await page.close();
                if (value === null || value === undefined) console.error('not served yet, left out: ' + path);
                else served.push([path, read]);
            }
        }
        const all = reads.concat(served);
        const times = [];
        for (let run = 0; run < runs; ++run) {
            const start = process.hrtime.bigint();
            for (const [path, read] of all) {
                const page = await context.newPage();
                await page.goto(base + path, { waitUntil: 'load' });
                const value = await read(page);
                if (value === null || value === undefined) throw new Error('nothing read on ' + path);
                await page.close();
            }
            times.push(Number(process.hrtime.bigint() - start) / 1e6);
        }
        times.sort((a, b) => a - b);
        const median = times[Math.floor(times.length / 2)];
        console.log(`playwright_review_ms median=${median.toFixed(0)} runs=${runs} sections=${all.length}`);
        if (engineMs > 0) console.log(`ratio engine/playwright=${(engineMs / median).toFixed(2)}`);
    } finally {
        await browser.close();
        child.kill('SIGTERM');
    }
}

main().catch((error) => {
    console.error(error);
    process.exit(1);
});
