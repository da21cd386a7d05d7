// The same reads and searches as bench/engine, done by Playwright driving /usr/bin/chromium:
// a property read through an element handle, FindByClass and FindAllByTagAndClassPrefix run
// inside the page, on the same page of about 2,000 elements. Prints medians in ms as JSON.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

const page2000 = fs.readFileSync(path.join(__dirname, '..', 'engine', 'dom2000.html'));
const repetitions = Number(process.env.PEER_REPETITIONS || 200);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

async function time(fn) {
  const samples = [];
  for (let i = 0; i < 5; i++) await fn(); // warm up
  for (let i = 0; i < repetitions; i++) {
    const start = process.hrtime.bigint();
    await fn();
    samples.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return median(samples);
}

(async () => {
  const server = http.createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/html' });
    res.end(page2000);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/dom2000`;
  const args = process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [];
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
  const context = await browser.newContext();
  const newPageMs = await time(async () => {
    const p = await context.newPage();
    await p.goto(url);
    await p.close();
  });
  const page = await context.newPage();
  await page.goto(url);
  const body = await page.$('body');
  const needle = await page.$('.needle');
  const results = {
    PropertyRead: await time(() => needle.evaluate((e) => e.id)),
    FindByClass: await time(() => body.evaluate((el, cls) => {
      const w = cls.toLowerCase();
      const f = (e) => {
        for (const c of e.children) {
          if (String(c.className).toLowerCase().trim() === w) return c;
          const r = f(c);
          if (r) return r;
        }
        return null;
      };
      return f(el) !== null;
    }, 'needle')),
    FindAllByTagAndClassPrefix: await time(async () => {
      const handle = await body.evaluateHandle((el, [tag, prefix]) => {
        const w = prefix.toLowerCase();
        return Array.from(el.getElementsByTagName(tag)).filter((e) => String(e.className).toLowerCase().startsWith(w));
      }, ['li', 'friendListItem']);
      // Hand the elements out as handles, as the engine's list of proxies is.
      const props = await handle.getProperties();
      if (props.size !== 400) throw new Error('wrong count ' + props.size);
      await handle.dispose();
    }),
    NewPageFirstDocument: newPageMs,
  };
  console.log(JSON.stringify(results));
  await browser.close();
  server.close();
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
