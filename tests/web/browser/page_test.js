// The plug-in's page in Debian's chromium (DevTools protocol) or firefox-esr (WebDriver BiDi):
// search, live values, the plot, a write, a held command. Host script lines for the test to run
// are printed as "SCRIPT <line>".
// Usage: node page_test.js BASE_URL SCREENSHOT_DIR [chromium|firefox]
"use strict";
const puppeteer = require("puppeteer-core");
const path = require("path");

const [base, shots, browserName = "chromium"] = process.argv.slice(2);
const LAUNCH = {
  chromium: {executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-gpu"]},
  firefox: {browser: "firefox", executablePath: "/usr/bin/firefox-esr"},
};
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const script = (line) => console.log("SCRIPT " + line);

// Types the text into the emptied field (a triple click selects it all in chromium only).
async function typeInto(page, selector, text) {
  await page.click(selector);
  await page.$eval(selector, (e) => { e.value = ""; });
  await page.type(selector, text);
}

// Types the term and waits for the row of the name.
async function searchFor(page, term, name, kind) {
  await page.select("#kind", kind || "all");
  await typeInto(page, "#q", term);
  await page.waitForFunction(
      (t) => [...document.querySelectorAll("#rows td.name")].some((td) => td.textContent === t),
      {timeout: 5000}, name);
}

// Opens the row's detail.
async function clickRow(page, name) {
  const rows = await page.$$("#rows tr");
  for (const row of rows)
    if (await row.$eval("td.name", (td) => td.textContent) === name) {
      await row.click();
      return page.waitForFunction((n) => document.querySelector("#detail h2")?.textContent === n,
                                  {timeout: 3000}, name);
    }
  throw new Error("no row " + name);
}

async function main() {
  const browser = await puppeteer.launch({headless: true, ...LAUNCH[browserName]});
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 1200, height: 700});
    const errors = [];
    page.on("pageerror", (e) => errors.push(String(e)));
    await page.goto(base + "/", {waitUntil: "load"});

    // A term, its count and row; the animated value changes within a second and lights up.
    const animated = "sim/time/total_running_time_sec";
    await searchFor(page, "total_running_time_sec", animated);
    await page.waitForFunction(() => /^1 found/.test(document.querySelector("#count").textContent));
    const before = await page.$eval("#rows td.value", (td) => td.textContent);
    await sleep(1000);
    const after = await page.$eval("#rows td.value", (td) => td.textContent);
    if (before === after) throw new Error("the value did not change: " + before);
    if (!await page.$eval("#rows td.value", (td) => td.classList.contains("flash")))
      throw new Error("the changed value is not lit");

    // Its detail and plot.
    await clickRow(page, animated);
    await sleep(1500);
    const drawn = await page.$eval("#plot", (c) => {
      const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i + 2] > 200) ++n;
      return n;
    });
    if (drawn < 100) throw new Error("the plot drew " + drawn + " line pixels");
    await page.screenshot({path: path.join(shots, "page-search-plot.png")});

    // A write, read back by the host.
    const baro = "sim/cockpit2/gauges/actuators/barometer_setting_in_hg_pilot";
    await searchFor(page, "barometer_setting_in_hg_pilot", baro);
    await clickRow(page, baro);
    await page.waitForSelector("#edit");
    await typeInto(page, "#edit", "29.75");
    await page.keyboard.press("Enter");
    await sleep(500);
    script("expect-get " + baro + " 29.75");

    // A command held for a second: held, then released.
    const shot = "sim/operation/screenshot";
    await searchFor(page, "sim/operation/screenshot", shot, "command");
    await clickRow(page, shot);
    await page.waitForSelector("#hold1");
    await page.click("#hold1");
    await sleep(150);
    script("expect-command " + shot + " held");
    await page.waitForFunction(() => document.querySelector("#dv").textContent === "active",
                               {timeout: 3000});
    await page.screenshot({path: path.join(shots, "page-command-held.png")});
    await sleep(1500);
    script("expect-command " + shot + " released");
    if (errors.length) throw new Error("page errors: " + errors.join("; "));
    console.log("PAGE OK");
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.log("PAGE FAILED " + (e && e.stack || e));
  process.exit(1);
});
