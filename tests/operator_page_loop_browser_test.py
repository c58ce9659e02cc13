#!/usr/bin/python3
"""The closed loop on the operator page, in a real browser.

Installs the built program (Hamada console files, four units of four zones), sends two jobs
and lets the press answer the second with changed key openings, then checks in headless
Chromium that the status page lists the three transfers in order with their results, draws
the sent and read-back ink zones with one row per unit, and names the printer's largest
correction. A job the press refuses then shows as failed, in the list and in the title.

Run by Debian's own python (python3-selenium lives there):
    /usr/bin/python3 tests/operator_page_loop_browser_test.py --build-dir build
Screenshots of the status page (1280 x 800, the whole page, a tablet) go to
<build>/test-output/.
"""

import os
import sys
import tempfile
import time

import operator_page_browser_test as page

SYNC_DELAY = 1

JOB_A = page.JOB.replace('DescriptiveName="Browser job"', 'DescriptiveName="Loop job A"')
# The second job: other openings, so its pictures differ from the first one's.
JOB_B = """<?xml version='1.0' encoding='utf-8'?>
<JDF DescriptiveName="Loop job B" Status="Ready">
 <ResourcePool>
  <InkZoneProfile>
   <InkZoneProfile Side="Front">
    <InkZoneProfile Separation="Cyan" ZoneSettingsX="0.20 0.35 0.50 0.40" mr:InkSweep="45"/>
    <InkZoneProfile Separation="Magenta" ZoneSettingsX="0.15 0.25 0.30 0.20" mr:InkSweep="40"/>
    <InkZoneProfile Separation="Yellow" ZoneSettingsX="0.10 0.20 0.45 0.55" mr:InkSweep="35"/>
    <InkZoneProfile Separation="Black" ZoneSettingsX="0.60 0.70 0.30 0.10" mr:InkSweep="50"/>
   </InkZoneProfile>
  </InkZoneProfile>
 </ResourcePool>
</JDF>
"""
# What the console reports after the printer's corrections to job B: Yellow opened in
# zone 3 by 12 points, Black closed in zone 2 by 8, Cyan opened in zone 1 by 5.
CORRECTED = ("0.0,1,2,3,4\r\nCYAN,25.0,35.0,50.0,40\r\nMAGENTA,15.0,25.0,30.0,20\r\n"
             "YELLOW,10.0,20.0,57.0,55\r\nBLACK,60.0,62.0,30.0,10\r\n")
LARGEST_CHANGE = "unit 3 Yellow, zone 3: +12 %"
# Two units for a press of four: refused.
JOB_REFUSED = """<?xml version='1.0' encoding='utf-8'?>
<JDF DescriptiveName="Too small job" Status="Ready">
 <ResourcePool>
  <InkZoneProfile>
   <InkZoneProfile Side="Front">
    <InkZoneProfile Separation="Cyan" ZoneSettingsX="0.10 0.25 0.40 0.30" mr:InkSweep="35"/>
    <InkZoneProfile Separation="Black" ZoneSettingsX="0.50 0.60 0.20 0" mr:InkSweep="40"/>
   </InkZoneProfile>
  </InkZoneProfile>
 </ResourcePool>
</JDF>
"""


def transfer_rows(driver):
    """The transfers list as [job, direction, result, file] per row, newest first."""
    from selenium.common.exceptions import StaleElementReferenceException
    from selenium.webdriver.common.by import By
    try:
        rows = driver.find_elements(By.CSS_SELECTOR, "#transfer-list tbody tr")
        return [[row.find_element(By.CLASS_NAME, name).text.strip()
                 for name in ("job", "direction", "result", "file")] for row in rows]
    except StaleElementReferenceException:
        return []


def wait_for_rows(driver, base, count):
    """Loads the status page again until it lists `count` transfers."""
    def listed():
        driver.get(base + "/")
        rows = transfer_rows(driver)
        return rows if len(rows) >= count else None
    return page.wait_until(listed, "%d transfers on the status page" % count)


def unit_rows(driver, picture_id):
    from selenium.webdriver.common.by import By
    return driver.find_elements(By.CSS_SELECTOR, "#%s g.unit-row" % picture_id)


def screenshots(driver, output_dir, name):
    """The page as a 1280 x 800 screen shows it, the whole page at that width, and a tablet."""
    driver.get(driver.current_url)
    page.wait_for_text(driver, "state", "Running")
    shots = []
    for label, width, height in (("1280x800", 1280, 800), ("tablet", 800, 1280)):
        driver.set_window_size(width, height)
        path = os.path.join(output_dir, "operator-page-%s-%s.png" % (name, label))
        driver.save_screenshot(path)
        shots.append(path)
    driver.set_window_size(1280, 800)
    full = driver.execute_script("return document.documentElement.scrollHeight")
    driver.set_window_size(1280, full + 150)
    path = os.path.join(output_dir, "operator-page-%s-full.png" % name)
    driver.save_screenshot(path)
    shots.append(path)
    driver.set_window_size(1280, 1024)
    for shot in shots:
        print("screenshot: " + shot)


def check_loop_pictures(driver):
    from selenium.webdriver.common.by import By
    for picture in ("sent-zones", "readback-zones", "corrections-zones"):
        rows = unit_rows(driver, picture)
        page.check(len(rows) == 4, "#%s has %d unit rows, not 4" % (picture, len(rows)))
    sent = driver.find_element(By.ID, "sent-picture").text
    page.check("Loop job B" in sent, "the sent picture is not of job B: " + sent)
    largest = page.text_of(driver, "largest-change")
    page.check(largest == LARGEST_CHANGE, "the largest change is named %r, not %r" %
               (largest, LARGEST_CHANGE))
    # The text equivalent opens without script.
    driver.find_element(By.CSS_SELECTOR, "#corrections-picture details summary").click()
    values = page.text_of(driver, "corrections-values")
    page.check(values and "+12" in values and "-8" in values,
               "the corrections table does not hold the changes: %r" % values)


def run(build_dir, output_dir):
    webdriver = page.load_selenium()
    os.makedirs(output_dir, exist_ok=True)
    root = tempfile.mkdtemp(prefix="kestavo-loop-")
    installation = program = driver = None
    try:
        installation = page.Installation(build_dir, root, page.free_port(),
                                         (("SYNC_DELAY", str(SYNC_DELAY)),))
        program = page.RunningProgram(installation)
        address = program.page_address().group(1)
        base = address.rstrip("/")
        driver = page.start_browser(webdriver)
        driver.get(address)
        page.wait_for_text(driver, "state", "Running")
        page.check(page.text_of(driver, "no-transfers") == "No transfers yet.",
                   "a new installation lists transfers")

        installation.drop_job(JOB_A)
        wait_for_rows(driver, base, 1)
        installation.drop_job(JOB_B)
        wait_for_rows(driver, base, 2)
        # Later than the sync delay, so that it is the printer's answer, not the echo.
        time.sleep(SYNC_DELAY + 1.5)
        # Whole at once, so that the pictures are checked against the whole answer.
        staging = os.path.join(installation.root, "corrected.CSV.part")
        page.write_text(staging, CORRECTED, newline="")
        os.replace(staging, os.path.join(installation.console, "corrected.CSV"))
        rows = wait_for_rows(driver, base, 3)
        expected = [["Loop job B", "\u2190 from press", "readback saved", "inkkeys.xml"],
                    ["Loop job B", "\u2192 to press", "successful transfered",
                     page.CONSOLE_FILE],
                    ["Loop job A", "\u2192 to press", "successful transfered",
                     page.CONSOLE_FILE]]
        page.check(rows == expected, "the transfers list shows %r, not %r" % (rows, expected))
        check_loop_pictures(driver)
        page.check(driver.title.startswith("Running, connected"),
                   "the title does not carry the state: %r" % driver.title)
        screenshots(driver, output_dir, "loop")

        installation.drop_job(JOB_REFUSED)
        rows = wait_for_rows(driver, base, 4)
        page.check(rows[0][0] == "Too small job" and rows[0][2].startswith(
                       "FAILED not transfered: job has 2 units, press has 4"),
                   "the refused job is listed as %r" % rows[0])
        page.check(driver.title.startswith("Running, FAILING"),
                   "the title does not say the loop fails: %r" % driver.title)
        page.check(page.text_of(driver, "health-console-folder").find("failing") >= 0,
                   "the console folder is not shown failing")
        screenshots(driver, output_dir, "loop-failed")

        # The next run shows the transfers of this one.
        driver.quit()
        driver = None
        page.check(program.terminate() == 0, "the program did not end cleanly")
        program = page.RunningProgram(installation)
        address = program.page_address().group(1)
        driver = page.start_browser(webdriver)
        driver.get(address)
        page.wait_for_text(driver, "state", "Running")
        page.check(len(transfer_rows(driver)) == 4, "the next run lost the transfers")
        driver.quit()
        driver = None
        page.check(program.terminate() == 0, "the program did not end cleanly")
        program = None
    except Exception:
        page.report_failure(os.path.join(output_dir, "operator-page-loop-failure.png"), driver,
                            program, installation)
        raise
    finally:
        page.end_run(driver, program, root)


def main():
    return page.test_main(__doc__.splitlines()[0], run,
                          "the operator page shows the closed loop in headless Chromium")


if __name__ == "__main__":
    sys.exit(main())
