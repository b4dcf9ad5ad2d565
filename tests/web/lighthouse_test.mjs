// Lighthouse's judgement of every page (pinned in package.json): 95 or more
// in performance, accessibility and best practices, with its own mobile
// emulation and throttling, the pages served on 127.0.0.1 by the tests'
// server (no compression). Run on their own, after the other browser tests,
// so that nothing else takes the CPU the performance figures measure.
//
//   node tests/web/lighthouse_test.mjs    (tests/web/run runs it)

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import {
  FindChromium, kRoot, LaunchChromium, LoadPuppeteer, Serve, SkipWhenMissing,
} from './browser.mjs';

const kPages = path.join(path.resolve(kRoot, process.env.HAIRYLARK_WEB_BUILD || 'build-web'), 'web');
const kCategories = ['performance', 'accessibility', 'best-practices'];
const kLeast = 0.95;

const chromium = FindChromium();
const puppeteer = await LoadPuppeteer();
let lighthouse = null;
try {
  lighthouse = (await import('lighthouse')).default;
} catch (error) {
  // said below
}
const skip = SkipWhenMissing('Lighthouse tests', [
  !chromium && 'Chromium (sudo apt-get install chromium)',
  !puppeteer && 'puppeteer-core (npm ci in tests/web)',
  !lighthouse && 'lighthouse (npm ci in tests/web)',
  !fs.existsSync(path.join(kPages, 'hairylar.html')) && `the pages in ${kPages} (make web)`,
]);

let browser = null;
let site = null;

before(async () => {
  if (skip) {
    return;
  }
  site = await Serve([{ prefix: '/', directory: kPages }]);
  browser = await LaunchChromium(puppeteer, chromium, ['--remote-debugging-port=0']);
});

after(async () => {
  if (browser) {
    await browser.close();
  }
  if (site) {
    site.server.close();
  }
});

describe('Lighthouse', { skip }, () => {
  const pages = skip ? [] : fs.readdirSync(kPages).filter((name) => name.endsWith('.html'));
  for (const name of pages) {
    test(`${name}: ${kLeast * 100} or more in ${kCategories.join(', ')}`, async () => {
      const port = Number(new URL(browser.wsEndpoint()).port);
      const { lhr } = await lighthouse(`${site.origin}/${name}`, {
        port, output: 'json', logLevel: 'error', onlyCategories: kCategories,
      });
      const scores = Object.fromEntries(kCategories.map((id) => [id, lhr.categories[id].score]));
      console.log(`${name}: ${kCategories.map((id) => `${id} ${Math.round(scores[id] * 100)}`).join(', ')}`);
      for (const id of kCategories) {
        const failing = Object.values(lhr.audits)
          .filter((audit) => audit.score !== null && audit.score < 1 &&
                             !['informative', 'notApplicable', 'manual'].includes(audit.scoreDisplayMode))
          .map((audit) => `${audit.id} ${audit.displayValue || audit.score}`);
        assert.ok(scores[id] >= kLeast, `${name}: ${id} ${scores[id]} (${failing.join('; ')})`);
      }
    });
  }
});
