#!/usr/bin/python3
"""The operator page in a real browser.

Installs the built program into a throw-away folder with Solvane's folders and settings,
starts it in the Running state with the page on a free port, and walks through the page in
headless Chromium driven by Selenium: stop, start, save a setting, read the log tail, follow
every link. A listener on another loopback port, visited from the same browser afterwards,
must get nothing of the token. Plain HTTP requests then check that the page refuses callers
without the access token and form posts without the page token.

Run by Debian's own python (python3-selenium lives there):
    /usr/bin/python3 tests/operator_page_browser_test.py --build-dir build
A screenshot of the status page is kept in <build>/test-output/.
"""

import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.parse
import urllib.request

from e2e_support import (DEADLINE_SECONDS, TestFailure, check, free_port, test_main, wait_until,
                         write_settings, write_text)

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
# Longer than several passes of the one-second command cycle.
STOPPED_OBSERVATION_SECONDS = 4

CONSOLE_FILE = "sendtarnconnect.CSV"
# One separation for each of the press's four units.
JOB = """<?xml version='1.0' encoding='utf-8'?>
<JDF DescriptiveName="Browser job" Status="Ready">
 <ResourcePool>
  <InkZoneProfile>
   <InkZoneProfile Side="Front">
    <InkZoneProfile Separation="Cyan" ZoneSettingsX="0.10 0.25 0.40 0.30" mr:InkSweep="35"/>
    <InkZoneProfile Separation="Magenta" ZoneSettingsX="0.05 0.15 0.20 0.10" mr:InkSweep="30"/>
    <InkZoneProfile Separation="Yellow" ZoneSettingsX="0 0.10 0.35 0.45" mr:InkSweep="25"/>
    <InkZoneProfile Separation="Black" ZoneSettingsX="0.50 0.60 0.20 0" mr:InkSweep="40"/>
   </InkZoneProfile>
  </InkZoneProfile>
 </ResourcePool>
</JDF>
"""


# ---------------------------------------------------------------- tools the test needs

def load_selenium():
    """Fails with what to install when the browser, its driver or Selenium is missing."""
    missing = [path for path in (CHROMIUM, CHROMEDRIVER) if not os.access(path, os.X_OK)]
    try:
        import selenium  # noqa: F401
    except ImportError:
        missing.append("python3-selenium (for " + sys.executable + ")")
    if missing:
        raise TestFailure("the browser test needs " + ", ".join(missing) +
                          "; scripts/install-deps installs chromium, chromium-driver and "
                          "python3-selenium")
    from selenium import webdriver
    return webdriver


def start_browser(webdriver):
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--window-size=1280,1024"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


# ---------------------------------------------------------------- the installation

class Installation:
    """The installed program with Solvane's folders and settings below one temporary folder,
    laid out like the demo installation."""

    def __init__(self, build_dir, root, port, extra_settings=()):
        self.root = root
        self.prefix = os.path.join(root, "Press1")
        self.documents = os.path.join(root, "Documents")
        install_data = os.path.join(self.documents, "Olvar", "press1")
        self.data = os.path.join(install_data, "Kestavo")
        self.preset = os.path.join(self.documents, "press1", "xml", "preset")
        self.console = os.path.join(self.documents, "press1", "console")
        self.configuration = os.path.join(self.data, "Kestavo.cfg")
        self.port = port

        subprocess.run(["cmake", "--install", build_dir, "--prefix", self.prefix],
                       check=True, stdout=subprocess.DEVNULL)
        for folder in (os.path.join(self.data, "Log"), os.path.join(install_data, "currentjob"),
                       self.preset, self.console,
                       os.path.join(self.documents, "press1", "xml", "keyout"),
                       os.path.join(self.documents, "press1", "xml", "keyin"),
                       os.path.join(self.documents, "press1", "xmldensity"),
                       os.path.join(self.documents, "commands")):
            os.makedirs(folder, exist_ok=True)
        shutil.copytree(os.path.join(self.prefix, "Templates"),
                        os.path.join(install_data, "Templates"))
        write_text(os.path.join(install_data, "config.cfg"),
                   "KSV PRESET PATH=\\press1\\xml\\preset$;KSV OUTPUT PATH=\\press1\\xml\\keyout$;"
                   "KSV SCAN PATH=\\press1\\xmldensity$;KSV INPUT PATH=\\press1\\xml\\keyin$;"
                   "KSV COMMAND PATH=\\commands$;")
        write_text(os.path.join(install_data, "pressconnection.xml"),
                   "<Press>\n  <PressName>Browser press</PressName>\n  <Units>4</Units>\n"
                   "  <Keys>4</Keys>\n  <Kestavo>\n"
                   "    <PressConsoleTransferPath>\\press1\\console</PressConsoleTransferPath>\n"
                   "  </Kestavo>\n</Press>\n")
        for name in ("currentjob.xml", "currentkeys.xml"):
            write_text(os.path.join(install_data, "currentjob", name), JOB)
        settings = (("PRESS_FORMAT", "Hamada"), ("AUTOSTART", "1"), ("LOG_ENABLED", "ON"),
                    ("OPERATOR_PAGE_PORT", str(port))) + tuple(extra_settings)
        write_settings(self.configuration, settings)

    def environment(self):
        variables = dict(os.environ)
        variables.pop("JOURNAL_STREAM", None)
        variables["KESTAVO_DOCUMENTS_DIR"] = self.documents
        variables["XDG_RUNTIME_DIR"] = self.root
        return variables

    def configuration_lines(self):
        with open(self.configuration, encoding="latin-1", newline="") as text:
            return text.read().split("\r\n")

    def log_text(self):
        folder = os.path.join(self.data, "Log")
        text = ""
        for name in sorted(os.listdir(folder)):
            if name.endswith(".log"):
                with open(os.path.join(folder, name), encoding="latin-1") as log:
                    text += log.read()
        return text

    def drop_job(self, job=JOB):
        """Hands a job over the way Solvane does: complete, under its final name at once."""
        staging = os.path.join(os.path.dirname(self.preset), "job.xml.part")
        write_text(staging, job)
        os.replace(staging, os.path.join(self.preset, "job.xml"))

    def console_file_written(self):
        return os.path.exists(os.path.join(self.console, CONSOLE_FILE))


class RunningProgram:
    """The installed program started in its folder, its output collected as it comes."""

    def __init__(self, installation):
        self.output = []
        self.errors = []
        self.process = subprocess.Popen(
            ["./kestavo"], cwd=os.path.join(installation.prefix, "Kestavo"),
            env=installation.environment(), stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
        for stream, lines in ((self.process.stdout, self.output),
                              (self.process.stderr, self.errors)):
            threading.Thread(target=self._collect, args=(stream, lines), daemon=True).start()

    @staticmethod
    def _collect(stream, lines):
        for line in stream:
            lines.append(line.rstrip("\n"))

    def page_address(self):
        """The address with the access token from the line the program prints at start."""
        pattern = re.compile(r"^operator page: (http://127\.0\.0\.1:(\d+)/t/([0-9a-f]{32})/)$")

        def printed():
            check(self.process.poll() is None, "the program ended at start")
            return next((pattern.match(line) for line in list(self.output)
                         if pattern.match(line)), None)
        return wait_until(printed, "the 'operator page:' line on standard output")

    def terminate(self):
        """Ends the program with SIGTERM; answers its exit status."""
        self.process.send_signal(signal.SIGTERM)
        try:
            return self.process.wait(timeout=DEADLINE_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise TestFailure("the program did not end on SIGTERM")


# ---------------------------------------------------------------- the page in the browser

def text_of(driver, element_id):
    """The element's text, or None while the page that has it is not (yet) loaded. A page
    that reloads between finding the element and reading it makes Chromium answer "Node
    with given id does not belong to the document", a plain WebDriverException."""
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.common.by import By
    try:
        return driver.find_element(By.ID, element_id).text.strip()
    except WebDriverException:
        return None


def wait_for_text(driver, element_id, expected):
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.support.ui import WebDriverWait
    try:
        WebDriverWait(driver, DEADLINE_SECONDS, poll_frequency=0.2).until(
            lambda d: text_of(d, element_id) == expected)
    except TimeoutException:
        raise TestFailure("#%s did not become %r (it is %r on %s)" %
                          (element_id, expected, text_of(driver, element_id), driver.current_url))


def wait_for_more(driver, element_id, part, count):
    """Waits, without loading the page again, until the element holds `part` more than
    `count` times."""
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.support.ui import WebDriverWait
    try:
        WebDriverWait(driver, DEADLINE_SECONDS, poll_frequency=0.5).until(
            lambda d: (text_of(d, element_id) or "").count(part) > count)
    except TimeoutException:
        raise TestFailure("#%s never showed another %r; it shows:\n%s" %
                          (element_id, part, text_of(driver, element_id)))


def press(driver, button_id):
    from selenium.webdriver.common.by import By
    driver.find_element(By.ID, button_id).click()


def set_field(driver, name, value):
    from selenium.webdriver.common.by import By
    field = driver.find_element(By.NAME, name)
    field.clear()
    field.send_keys(value)


# ---------------------------------------------------------------- plain HTTP

class NoRedirects(urllib.request.HTTPRedirectHandler):
    def redirect_request(self, *args, **kwargs):
        return None


def http(url, data=None, cookie=None, headers=None):
    """Answers (status, body, headers) of one request, redirects not followed."""
    request = urllib.request.Request(url, data=data, headers=headers or {})
    if cookie:
        request.add_header("Cookie", cookie)
    opener = urllib.request.build_opener(NoRedirects)
    try:
        with opener.open(request, timeout=DEADLINE_SECONDS) as answer:
            return answer.status, answer.read().decode("utf-8", "replace"), answer.headers
    except urllib.error.HTTPError as error:
        return error.code, error.read().decode("utf-8", "replace"), error.headers


def check_refused(url, expected_body, data=None, cookie=None):
    status, body, _ = http(url, data, cookie)
    check(status == 403, "%s %s answered %d, not 403" % ("POST" if data is not None else "GET",
                                                         url, status))
    check(expected_body in body, "the refusal of %s says %r, not %r" % (url, body, expected_body))


class Neighbour:
    """Another program on 127.0.0.1: a listener on a port of its own that keeps the head of
    every request the browser sends it and answers each with a small page."""

    def __init__(self):
        self.heads = []
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.port = self.listener.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            with connection:
                connection.settimeout(DEADLINE_SECONDS)
                head = b""
                try:
                    while b"\r\n\r\n" not in head:
                        piece = connection.recv(4096)
                        if not piece:
                            break
                        head += piece
                    self.heads.append(head.decode("latin-1"))
                    connection.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n"
                                       b"Content-Length: 20\r\nConnection: close\r\n\r\n"
                                       b"<p id=\"n\">other</p>")
                except OSError:
                    pass

    def close(self):
        self.listener.close()


# ---------------------------------------------------------------- the scenario

def open_with_token(driver, address, screenshot):
    driver.get(address)
    wait_for_text(driver, "state", "Running")
    check(driver.current_url == address, "the address %s became %s" % (address, driver.current_url))
    check(driver.get_cookies() == [], "the page keeps cookies: %r" % driver.get_cookies())
    driver.save_screenshot(screenshot)
    print("status page screenshot: " + screenshot)


def check_token_file(installation, address):
    path = os.path.join(installation.data, "operator-page.token")
    wait_until(lambda: os.path.isfile(path), "the token file " + path)
    with open(path, encoding="ascii") as stored:
        check(stored.read().strip() == address, "the token file does not hold the printed address")
    mode = os.stat(path).st_mode & 0o777
    check(mode == 0o600, "the token file has mode %o, not 600" % mode)


def stop_keeps_jobs_waiting(driver, base, installation):
    press(driver, "stop")
    wait_for_text(driver, "state", "Stopped")
    wait_for_text(driver, "timer", "off")
    check(driver.current_url == base + "/", "Stop led to " + driver.current_url)
    installation.drop_job()
    time.sleep(STOPPED_OBSERVATION_SECONDS)
    check(os.path.exists(os.path.join(installation.preset, "job.xml")),
          "a job dropped while Stopped was taken")
    check(not installation.console_file_written(), "a console file was written while Stopped")


def start_sends_the_waiting_job(driver, installation):
    press(driver, "start")
    wait_for_text(driver, "state", "Running")
    wait_for_text(driver, "timer", "on")
    wait_until(installation.console_file_written,
               "the console file " + CONSOLE_FILE + " after Start")


def save_sync_delay(driver, base, installation, sync_delay):
    driver.get(base + "/settings")
    set_field(driver, "SYNC_DELAY", str(sync_delay))
    press(driver, "save")
    wait_for_text(driver, "message", "Configuration saved")
    check(driver.current_url == base + "/settings", "saving led to " + driver.current_url)

    lines = installation.configuration_lines()
    wanted = "\t<SYNC_DELAY>%d</SYNC_DELAY>" % sync_delay
    check(wanted in lines, "Kestavo.cfg has no line %r:\n%s" % (wanted, "\n".join(lines)))
    at = lines.index(wanted)
    check(lines[at - 1] == "\t<RIDEZA_INSTALLATION>OFF</RIDEZA_INSTALLATION>" and
          lines[at + 1].startswith("\t<SWITCHBOX_IP>"),
          "SYNC_DELAY is not between its usual neighbours: %r" % lines[at - 1:at + 2])
    # The values the form showed come back as they were.
    for line in ("\t<PRESS_FORMAT>Hamada</PRESS_FORMAT>", "\t<AUTOSTART>1</AUTOSTART>",
                 "\t<LOG_ENABLED>ON</LOG_ENABLED>",
                 "\t<OPERATOR_PAGE_PORT>%d</OPERATOR_PAGE_PORT>" % installation.port):
        check(line in lines, "saving the settings lost %r" % line)


def log_tail_shows_the_next_job(driver, base, installation):
    """The open log page takes up the line of a job sent after it was loaded."""
    driver.get(base + "/log")
    line = "send job file to press"
    shown = (text_of(driver, "log-tail") or "").count(line)
    installation.drop_job()
    wait_for_more(driver, "log-tail", line, shown)


def every_link_leads_to_its_page(driver, base):
    from selenium.common.exceptions import TimeoutException
    from selenium.webdriver.common.by import By
    from selenium.webdriver.support.ui import WebDriverWait
    driver.get(base + "/links")
    for text, path in (("Status", "/"), ("Settings", "/settings"), ("Log", "/log"),
                       ("Links", "/links"), ("Status", "/")):
        driver.find_element(By.LINK_TEXT, text).click()
        try:
            WebDriverWait(driver, DEADLINE_SECONDS, poll_frequency=0.2).until(
                lambda d: d.current_url == base + path and
                (text_of(d, "state") is not None if path == "/" else True))
        except TimeoutException:
            raise TestFailure("the link %r led to %s, not %s" % (text, driver.current_url,
                                                                 base + path))
        heading = driver.find_element(By.TAG_NAME, "h1").text.strip()
        check(heading == text, "the link %r shows the page %r" % (text, heading))


def neighbours_get_nothing_of_the_token(driver, token):
    """What the browser sends to another port of 127.0.0.1 after using the page, typed in
    and as the target of a page of another site."""
    neighbour = Neighbour()
    try:
        driver.get("http://127.0.0.1:%d/" % neighbour.port)
        driver.get("http://127.0.0.1:%d/t/" % neighbour.port)
        wait_until(lambda: len(neighbour.heads) >= 2, "the browser's requests at the neighbour")
    finally:
        neighbour.close()
    for head in neighbour.heads:
        check(token not in head, "another port of 127.0.0.1 got the token:\n" + head)
        check("kestavo" not in head.lower(), "another port of 127.0.0.1 got:\n" + head)


def scripts_get_in_with_the_token_header(site, token):
    status, body, _ = http(site + "/log/tail", headers={"X-Kestavo-Token": token})
    check(status == 200, "/log/tail with the token header answered %d" % status)
    check("send job file to press" in body, "/log/tail does not hold the job's line:\n" + body)


def an_old_address_leads_to_the_new_one(site, token):
    status, _, headers = http(site + "/?token=" + token)
    check(status == 303 and headers.get("Location") == "/t/%s/" % token,
          "the old address answered %d to %r" % (status, headers.get("Location")))
    check(headers.get("Set-Cookie") is None, "the old address sets a cookie")


def strangers_are_refused(site, base, port, token, installation):
    access = "access token required"
    for path in ("/", "/settings", "/log", "/log/tail", "/links", "/?token=" + "0" * 32,
                 "/t/%s/" % ("0" * 32), "/t/%s/settings" % token[:-1], "/t/%sx/" % token,
                 "/t//", "/t/"):
        check_refused(site + path, access)
    # A cookie is no way in, whatever it is called.
    for name in ("kestavo_token_%d" % port, "kestavo_token"):
        check_refused(site + "/", access, cookie="%s=%s" % (name, token))
    check_refused(site + "/stop", access, data=b"")
    # A page of another site that reaches us under a rebound name sends that name.
    status, _, _ = http(site + "/log/tail", headers={"Host": "rebound.example:%d" % port,
                                                     "X-Kestavo-Token": token})
    check(status == 421, "a request for another host name answered %d, not 421" % status)
    status, _, _ = http(base + "/log/tail", headers={"Host": "rebound.example:%d" % port})
    check(status == 421, "a request for another host name answered %d, not 421" % status)

    page_token = "page token missing or wrong"
    before = installation.configuration_lines()
    check_refused(base + "/stop", page_token, data=b"")
    check_refused(base + "/stop", page_token, data=b"csrf=" + b"0" * 32)
    check_refused(base + "/settings", page_token,
                  data=urllib.parse.urlencode({"SYNC_DELAY": "99"}).encode())
    check(installation.configuration_lines() == before,
          "a settings post without the page token changed Kestavo.cfg")


def state_stays_running(driver, base):
    driver.get(base + "/")
    wait_for_text(driver, "state", "Running")
    wait_for_text(driver, "timer", "on")


def report_failure(screenshot, driver, program, installation):
    """Keeps what shows a failure: the page in the browser, the program's output, the log."""
    if driver is not None:
        try:
            driver.save_screenshot(screenshot)
            print("page at the failure: %s (%s)" % (screenshot, driver.current_url))
        except Exception:
            pass
    if program is not None:
        print("program output:\n" + "\n".join(program.output))
        print("program errors:\n" + "\n".join(program.errors))
    if installation is not None and os.path.isdir(os.path.join(installation.data, "Log")):
        print("log:\n" + installation.log_text())


def end_run(driver, program, root):
    """Closes the browser, ends a program still running and removes the installation."""
    if driver is not None:
        driver.quit()
    if program is not None and program.process.poll() is None:
        program.process.kill()
        program.process.wait()
    shutil.rmtree(root, ignore_errors=True)


def run(build_dir, output_dir):
    webdriver = load_selenium()
    os.makedirs(output_dir, exist_ok=True)
    root = tempfile.mkdtemp(prefix="kestavo-browser-")
    installation = program = driver = None
    try:
        installation = Installation(build_dir, root, free_port())
        program = RunningProgram(installation)
        match = program.page_address()
        address, port, token = match.group(1), int(match.group(2)), match.group(3)
        check(port == installation.port, "the page is on port %d, not the configured %d" %
              (port, installation.port))
        site = "http://127.0.0.1:%d" % port
        base = address.rstrip("/")
        check_token_file(installation, address)

        driver = start_browser(webdriver)
        open_with_token(driver, address, os.path.join(output_dir, "operator-page-status.png"))
        stop_keeps_jobs_waiting(driver, base, installation)
        start_sends_the_waiting_job(driver, installation)
        save_sync_delay(driver, base, installation, 27)
        log_tail_shows_the_next_job(driver, base, installation)
        every_link_leads_to_its_page(driver, base)
        neighbours_get_nothing_of_the_token(driver, token)
        scripts_get_in_with_the_token_header(site, token)
        an_old_address_leads_to_the_new_one(site, token)
        strangers_are_refused(site, base, port, token, installation)
        state_stays_running(driver, base)

        driver.quit()
        driver = None
        status = program.terminate()
        check(status == 0, "the program ended with status %d on SIGTERM" % status)
        program = None
    except Exception:
        report_failure(os.path.join(output_dir, "operator-page-failure.png"), driver, program,
                       installation)
        raise
    finally:
        end_run(driver, program, root)


def main():
    return test_main(__doc__.splitlines()[0], run, "the operator page works in headless Chromium")


if __name__ == "__main__":
    sys.exit(main())
