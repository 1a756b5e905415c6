// The page's tests in Debian's Chromium, headless; no browser is downloaded.
import { defineConfig } from '@playwright/test';

export default defineConfig({
  testDir: 'tests',
  testMatch: /.*\.browser\.mjs/,
  timeout: 60000,
  workers: 2,
  reporter: 'line',
  outputDir: '../build/web/test-results',
  use: {
    headless: true,
    acceptDownloads: true,
    launchOptions: { executablePath: process.env.CARTER_CHROMIUM ?? '/usr/bin/chromium' },
  },
});
