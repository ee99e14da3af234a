// SPDX-License-Identifier: MIT
// Opens an HTML report of sorvane in Debian's Chromium, headless, over the
// DevTools protocol (puppeteer-core; nothing downloads a browser), and
// prints one JSON object of what it found for the test to judge:
//
//   node report_in_browser.mjs check REPORT.html RUN.jsonl SHOTS_DIR
//   node report_in_browser.mjs paint REPORT.html     (time to first paint)
//
// NODE_PATH names the folder that holds puppeteer-core and axe-core.
import { createRequire } from 'node:module';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const require = createRequire(join(process.env.NODE_PATH || '.', 'noop.js'));
const puppeteer = require('puppeteer-core');
const axeSource = readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');

const [mode, reportPath, jsonlPath, shotsDir] = process.argv.slice(2);
const browserPath = process.env.SORVANE_CHROMIUM || '/usr/bin/chromium';
const profile = mkdtempSync(join(tmpdir(), 'sorvane-chromium-'));
// The page is a file: the browser has no name to look up and nowhere to
// go, and is told so, lest its own services try (a name lookup, the probe
// of an IPv6 route, DNS over HTTPS).
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
              '--disable-component-update', '--disable-sync', '--disable-default-apps',
              '--disable-extensions', '--disable-domain-reliability', '--no-pings', '--disable-breakpad',
              '--disable-client-side-phishing-detection', '--no-default-browser-check',
              '--host-resolver-rules=MAP * ~NOTFOUND', '--disable-ipv6',
              '--disable-features=DnsOverHttps,AsyncDns,MediaRouter,OptimizationHints,Translate,'
                + 'NetworkTimeServiceQuerying,CertificateTransparencyComponentUpdater,AutofillServerCommunication',
              '--enable-features=EnableIPv6ReachabilityOverride,PdfOopif',
              `--user-data-dir=${profile}`];
if (process.getuid && process.getuid() === 0)
  args.push('--no-sandbox');

const browser = await puppeteer.launch({ executablePath: browserPath, headless: true, args, pipe: true,
                                         userDataDir: profile, protocolTimeout: 600000 });
const url = pathToFileURL(resolve(reportPath)).href;
const result = {};
try {
  if (mode === 'paint') {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    const started = Date.now();
    await page.goto(url, { waitUntil: 'load', timeout: 600000 });
    result.loadMs = Date.now() - started;
    // A small page may paint after its load event: waited for.
    result.firstPaintMs = await page.evaluate(() => new Promise((resolve) => {
      new PerformanceObserver((list) => {
        const entry = list.getEntries().find((e) => e.name === 'first-contentful-paint');
        if (entry) resolve(entry.startTime);
      }).observe({ type: 'paint', buffered: true });
      setTimeout(() => resolve(null), 30000);
    }));
  } else {
    const expected = readFileSync(jsonlPath, 'utf8').trim().split('\n').map((line) => JSON.parse(line));
    const page = await browser.newPage();
    const problems = [];
    page.on('console', (message) => { if (message.type() === 'error') problems.push(message.text()); });
    page.on('pageerror', (error) => problems.push(String(error)));
    page.on('dialog', async (dialog) => { problems.push('a dialog opened: ' + dialog.message()); await dialog.dismiss(); });
    const requests = [];
    page.on('request', (request) => { if (request.url() !== url) requests.push(request.url()); });
    await page.setViewport({ width: 1280, height: 900 });
    await page.goto(url, { waitUntil: 'load' });
    result.requests = requests;

    // The page as it was written, against the run's JSON Lines.
    result.rows = await page.evaluate(() => Array.from(document.querySelectorAll('#results tbody tr')).map((row) => ({
      cells: Array.from(row.cells).map((cell) => cell.getAttribute('data-v')),
      address: row.querySelector('summary').textContent,
      messages: Array.from(row.querySelectorAll('.more li')).map((item) => item.textContent),
    })));
    result.expected = expected;
    result.summary = await page.evaluate(() => Array.from(document.querySelectorAll('#summary dt')).map(
      (dt) => [dt.textContent, dt.nextElementSibling.textContent]));
    result.elements = await page.evaluate(() => ({
      scripts: document.scripts.length,
      images: document.images.length,
      onerror: document.querySelectorAll('[onerror]').length,
      buttons: document.querySelectorAll('th button').length,
      chart: !!document.querySelector('svg.chart[role=img]'),
      chartLabel: (document.querySelector('svg.chart desc') || {}).textContent || '',
      bars: Array.from(document.querySelectorAll('svg.chart path')).map((p) => p.getAttribute('class')),
      stopped: !!document.getElementById('stopped'),
      policy: document.querySelector('meta[http-equiv=Content-Security-Policy]').content,
    }));
    result.hostile = await page.evaluate(() => window.sorvaneHostile === undefined
      && document.body.textContent.includes('"><img src=x onerror=window.sorvaneHostile=1>')
      && document.body.textContent.includes('<script>window.sorvaneHostile=2</script>'));

    // Sorting by score, highest first: a click twice, by the keyboard.
    const scoreColumn = 7;
    await page.focus(`#results thead th:nth-child(${scoreColumn + 1}) button`);
    await page.keyboard.press('Enter');
    await page.keyboard.press('Enter');
    result.sorted = await page.evaluate((column) => ({
      scores: Array.from(document.querySelectorAll('#results tbody tr')).map((row) => row.cells[column].getAttribute('data-v')),
      ariaSort: document.querySelector(`#results thead th:nth-child(${column + 1})`).getAttribute('aria-sort'),
      status: document.getElementById('sort-status').textContent,
    }), scoreColumn);
    // A row opened by the keyboard.
    await page.focus('#results tbody tr summary');
    await page.keyboard.press('Enter');
    result.opened = await page.evaluate(() => document.querySelector('#results tbody tr details').open);

    // What the page itself did, before axe-core comes in.
    result.problems = problems.slice();
    await page.evaluate(axeSource);
    const axe = await page.evaluate(async () => {
      const found = await window.axe.run(document, { resultTypes: ['violations'] });
      return found.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.length,
                                            help: v.help, target: v.nodes[0] && v.nodes[0].target }));
    });
    result.axe = axe;
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    const darkAxe = await page.evaluate(async () => {
      const found = await window.axe.run(document, { runOnly: ['color-contrast'] });
      return found.violations.map((v) => ({ id: v.id, impact: v.impact, nodes: v.nodes.length }));
    });
    result.darkAxe = darkAxe;
    result.darkBackground = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);

    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
    await page.reload({ waitUntil: 'load' });
    await page.screenshot({ path: join(shotsDir, 'report-1280.png'), fullPage: true });
    await page.evaluate(() => { document.querySelector('#results tbody tr details').open = true; });
    const table = await page.$('#results');
    await table.screenshot({ path: join(shotsDir, 'report-1280-opened.png') });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: join(shotsDir, 'report-1280-dark.png'), fullPage: true });
    await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'light' }]);
    await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2 });
    await page.reload({ waitUntil: 'load' });
    await page.screenshot({ path: join(shotsDir, 'report-390.png'), fullPage: true });
    await page.screenshot({ path: join(shotsDir, 'report-390-top.png'), fullPage: false });
    result.narrowOverflow = await page.evaluate(() => document.documentElement.scrollWidth - window.innerWidth);

    // Without JavaScript: all there, only not sortable.
    const plain = await browser.newPage();
    await plain.setJavaScriptEnabled(false);
    await plain.goto(url, { waitUntil: 'load' });
    result.withoutScript = await plain.evaluate(() => ({
      rows: document.querySelectorAll('#results tbody tr').length,
      buttons: document.querySelectorAll('th button').length,
    }));
    await plain.emulateMediaType('print');
    await plain.pdf({ path: join(shotsDir, 'report.pdf'), format: 'A4' });
  }
} finally {
  await browser.close();
  rmSync(profile, { recursive: true, force: true });
}
process.stdout.write(JSON.stringify(result) + '\n');
