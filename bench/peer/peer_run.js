// What the review peers share: their command line, the seed, the sandbox they start, and the
// timed runs with their medians and ratios. Each peer supplies its sign-in and its review.
//
//   const peer = require('./peer_run');
//   const { account } = peer.loadSeed('twitterAccounts', builtInSeed);
//   peer.main(() => peer.runPeer({ name: 'twitter', seed, bases: (sites) => sites.Twitter,
//       signIn, review, actions: actions.length }));

'use strict';

const fs = require('fs');
const { spawn } = require('child_process');
const { chromium } = require('playwright-core');

// The value after "--name" on the command line, or fallback.
function argument(name, fallback) {
    const i = process.argv.indexOf('--' + name);
    return i > 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}

// The seed of --seed FILE, or builtIn; the process ends when it has no account under listKey.
// The first of them is the one the peer signs in.
function loadSeed(listKey, builtIn) {
    const file = argument('seed', '');
    const seed = file ? JSON.parse(fs.readFileSync(file, 'utf8')) : builtIn;
    if (!Array.isArray(seed[listKey]) || !seed[listKey].length) {
        console.error(`the seed has no "${listKey}"`);
        process.exit(2);
    }
    return { seed, account: seed[listKey][0] };
}

// The sandbox's addresses by site name, from its "site NAME URL" lines (Facebook's comes last).
function startSandbox(program, seed) {
    return new Promise((resolve, reject) => {
        // The seed (with its password) goes on standard input: the sandbox takes no accounts on
        // its command line.
        const child = spawn(program, ['--port', '0', '--exit-with-parent', '--seed', '-'],
            { stdio: ['pipe', 'pipe', 'inherit'] });
        child.stdin.end(JSON.stringify(seed));
        let text = '';
        child.stdout.on('data', (chunk) => {
            text += chunk;
            if (!/^site Facebook /m.test(text)) return;
            const sites = {};
            for (const match of text.matchAll(/^site (.+) (http:\/\/\S+)$/gm)) sites[match[1]] = match[2];
            resolve({ child, sites });
        });
        child.on('exit', () => reject(new Error('the sandbox ended: ' + text)));
    });
}

function median(values) {
    const sorted = values.slice().sort((a, b) => a - b);
    return sorted[Math.floor(sorted.length / 2)];
}

// part(name, values): with --verbose, the milliseconds since the previous part and what it read,
// on standard error; part('') starts the clock.
const verbose = process.argv.includes('--verbose');
let partStart = 0n;
function part(name, values) {
    const now = process.hrtime.bigint();
    if (verbose && name) console.error(`  ${name} ${(Number(now - partStart) / 1e6).toFixed(0)} ms ${JSON.stringify(values)}`);
    partStart = now;
}

function msSince(start) {
    return Number(process.hrtime.bigint() - start) / 1e6;
}

// --runs runs, each with a new browser and context (their start timed apart, as a new
// lumiveilctl run has them), then signIn (timed apart, when the peer has one), then the timed
// review, which answers how many pages it loaded. Prints the medians and, given --engine-ms, the
// ratios engine / Playwright.
async function runPeer({ name, seed, bases, signIn, review, actions }) {
    const runs = Number(argument('runs', '3'));
    const engineMs = Number(argument('engine-ms', '0'));
    const { child, sites } = await startSandbox(argument('sandbox', 'LumiveilSandbox'), seed);
    const launch = () => chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
    const times = [];
    const starts = [];
    const signIns = [];
    let pages = 0;
    try {
        const base = bases(sites);
        for (let run = 0; run < runs; ++run) {
            const startedAt = process.hrtime.bigint();
            const browser = await launch();
            try {
                const context = await browser.newContext();
                starts.push(msSince(startedAt));
                if (signIn) {
                    const signInAt = process.hrtime.bigint();
                    await signIn(context, base);
                    signIns.push(msSince(signInAt));
                }
                const start = process.hrtime.bigint();
                pages = await review(context, base);
                times.push(msSince(start));
            } finally {
                await browser.close();
            }
        }
        const reads = median(times);
        const whole = median(times.map((t, i) => t + starts[i]));
        console.log(`playwright_${name}_review_ms median=${reads.toFixed(0)} runs=${runs} pages=${pages} actions=${actions}`);
        if (signIns.length)
            console.log(`playwright_sign_in_ms median=${median(signIns).toFixed(0)} (before each run, not in the review)`);
        console.log(`playwright_browser_start_ms median=${median(starts).toFixed(0)} with_reads_median=${whole.toFixed(0)}`);
        if (engineMs > 0) {
            console.log(`ratio engine/playwright=${(engineMs / reads).toFixed(2)}`);
            console.log(`ratio engine/(playwright+browser start)=${(engineMs / whole).toFixed(2)}`);
        }
    } finally {
        child.kill('SIGTERM');
    }
}

// Runs the peer's main and ends the process with 1 when it fails.
function main(run) {
    run().catch((error) => {
        console.error(error);
        process.exit(1);
    });
}

module.exports = { argument, loadSeed, startSandbox, median, part, runPeer, main };
