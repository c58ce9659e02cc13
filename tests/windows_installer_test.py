#!/usr/bin/python3
"""The Windows installer and the icon program, under wine on a virtual X display.

In a wine prefix of its own (so that the installer meets a fresh "PC"), with Xvfb as the
screen:
  1. installs two presses silently (/S /NAME=Press1 /LOGONSTART, /S /NAME=Press2) and
     checks the layout, the Start-menu entries and the log-on start, and that a name the
     program could not use is refused;
  2. starts the installed kestavo.exe as the Start-menu entry does (no arguments, in its
     Kestavo folder: the notification-area icon program) against a prepared documents
     folder, drops a job and waits for the Hamada console file and the status file;
  3. drives the icon's menu through the commands a click sends (tray-menu.exe): Stop and
     Start change the state that the operator page shows, the menu opened on the screen
     is kept as a screenshot, Quit ends the program;
  4. checks the permission commands the installer ran for the program folders (wine's
     icacls changes nothing, so only the commands and their exit codes can be seen here);
  5. puts a link in place of Press1's Templates folder: the uninstaller refuses it and
     deletes nothing, neither through the link nor beside it;
  6. uninstalls Press1 silently while its icon program runs: the program is asked to quit
     by a message to its icon's window, its program files go, Press2 stays, and
     Kestavo.cfg and the log folder stay.

Run by Debian's python (python3-pil takes the screenshot):
    /usr/bin/python3 tests/windows_installer_test.py --build-dir build-windows
The screenshot of the menu lands in <build>/test-output/tray-menu.png.
"""

import functools
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time
import urllib.request

import e2e_support
from e2e_support import TestFailure, check, free_port, test_main, write_settings, write_text

# wine starts programs slowly on a loaded machine.
DEADLINE_SECONDS = 60
wait_until = functools.partial(e2e_support.wait_until, deadline=DEADLINE_SECONDS)
CONSOLE_FILE = "sendtarnconnect.CSV"
JOB = """<?xml version='1.0' encoding='utf-8'?>
<JDF DescriptiveName="Installer job" Status="Ready">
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


def read_text(path):
    try:
        with open(path, encoding="latin-1") as text:
            return text.read()
    except OSError:
        return ""


class WinePc:
    """A wine prefix of its own with an Xvfb screen: a fresh press-room PC."""

    def __init__(self, root):
        self.prefix = os.path.join(root, "prefix")
        self.screen = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24",
                                        "-nolisten", "tcp"],
                                       stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        number = self.screen.stdout.readline().strip()
        check(number.isdigit(), "Xvfb did not start")
        self.display = ":" + number
        self.env = dict(os.environ)
        self.env.update({"WINEPREFIX": self.prefix, "WINEDEBUG": "-all", "DISPLAY": self.display,
                         "WINEDLLOVERRIDES": "mscoree,mshtml="})
        self.env.pop("JOURNAL_STREAM", None)
        # wine links the prefix's Documents and Desktop to the home folder: a home of its
        # own keeps the installer's copies out of the real one.
        self.home = os.path.join(root, "home")
        os.makedirs(self.home)
        self.env["HOME"] = self.home
        for variable in [name for name in self.env if name.startswith("XDG_")]:
            del self.env[variable]
        self.run(["wineboot", "-i"], timeout=300)

    def drive_c(self, *parts):
        return os.path.join(self.prefix, "drive_c", *parts)

    def run(self, command, timeout=DEADLINE_SECONDS, cwd=None):
        """Runs a wine command to its end; answers its exit code."""
        try:
            return subprocess.run(command, env=self.env, cwd=cwd, timeout=timeout,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL).returncode
        except subprocess.TimeoutExpired:
            raise TestFailure("%s did not end within %d s" % (" ".join(command), timeout))

    def wait_for_programs(self, timeout=DEADLINE_SECONDS):
        """Waits until every program of the prefix has ended (a silent uninstaller runs on
        from a copy of itself after the command returns)."""
        self.run(["wineserver", "-w"], timeout=timeout)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        self.screen.terminate()
        self.screen.wait()


class PressDocuments:
    """Solvane's folders and settings for the press "press1" in a documents folder."""

    def __init__(self, root, port):
        self.root = os.path.join(root, "Documents")
        install_data = os.path.join(self.root, "Olvar", "press1")
        self.data = os.path.join(install_data, "Kestavo")
        self.preset = os.path.join(self.root, "press1", "xml", "preset")
        self.console = os.path.join(self.root, "press1", "console")
        self.status = os.path.join(self.root, "commands", "statusKestavo.xml")
        self.port = port
        for folder in (os.path.join(self.data, "Log"), self.preset, self.console,
                       os.path.join(self.root, "press1", "xml", "keyout"),
                       os.path.join(self.root, "press1", "xml", "keyin"),
                       os.path.join(self.root, "commands")):
            os.makedirs(folder, exist_ok=True)
        write_text(os.path.join(install_data, "config.cfg"),
                   "KSV PRESET PATH=\\press1\\xml\\preset$;KSV INPUT PATH=\\press1\\xml\\keyin$;"
                   "KSV OUTPUT PATH=\\press1\\xml\\keyout$;KSV COMMAND PATH=\\commands$;")
        write_text(os.path.join(install_data, "pressconnection.xml"),
                   "<Press>\n  <Units>2</Units>\n  <Keys>4</Keys>\n  <Kestavo>\n"
                   "    <PressConsoleTransferPath>\\press1\\console</PressConsoleTransferPath>\n"
                   "  </Kestavo>\n</Press>\n")
        settings = (("PRESS_FORMAT", "Hamada"), ("AUTOSTART", "1"), ("LOG_ENABLED", "ON"),
                    ("OPERATOR_PAGE_PORT", str(port)))
        write_settings(os.path.join(self.data, "Kestavo.cfg"), settings)

    def windows_path(self):
        return "Z:" + self.root

    def drop_job(self):
        staging = os.path.join(os.path.dirname(self.preset), "job.xml.part")
        write_text(staging, JOB)
        os.replace(staging, os.path.join(self.preset, "job.xml"))

    def log_text(self):
        folder = os.path.join(self.data, "Log")
        return "".join(read_text(os.path.join(folder, name))
                       for name in sorted(os.listdir(folder)) if name.endswith(".log"))

    def shown_state(self):
        """The state on the operator page ("Running", "Stopped"), or None while it cannot
        be asked."""
        address = read_text(os.path.join(self.data, "operator-page.token")).strip()
        if not address.startswith("http://127.0.0.1:%d/t/" % self.port):
            return None
        request = urllib.request.Request(address)
        try:
            with urllib.request.urlopen(request, timeout=5) as answer:
                body = answer.read().decode("utf-8", "replace")
        except OSError:
            return None
        for state in ("Running", "Stopped"):
            if '<td id="state">%s</td>' % state in body:
                return state
        return None


def installed_files(pc, name):
    folder = pc.drive_c("Olvar", name)
    return {os.path.relpath(os.path.join(base, file), folder)
            for base, _, files in os.walk(folder) for file in files}


def startup_folder(menu):
    """The log-on start folder: wine names it "StartUp", Windows "Startup"."""
    names = [name for name in os.listdir(menu) if name.lower() == "startup"]
    check(len(names) == 1, "no Startup folder in %s: %r" % (menu, os.listdir(menu)))
    return os.path.join(menu, names[0])


def start_menu(pc):
    found = glob.glob(pc.drive_c("users", "*", "AppData", "Roaming", "Microsoft", "Windows",
                                 "Start Menu", "Programs"))
    check(len(found) == 1, "no Start menu in the prefix: %r" % found)
    return found[0]


def check_installations(pc, setup):
    check(pc.run(["wine", setup, "/S", "/NAME=Press1", "/LOGONSTART", r"/D=C:\Olvar"],
                 timeout=180) == 0, "the silent install of Press1 failed")
    check(pc.run(["wine", setup, "/S", "/NAME=Press2", r"/D=C:\Olvar"], timeout=180) == 0,
          "the silent install of Press2 failed")
    for name in ("Press1", "Press2"):
        files = installed_files(pc, name)
        for needed in ("Kestavo/kestavo.exe", "Kestavo/OSInfo.dll", "Kestavo/tray-menu.exe",
                       "Kestavo/card-sim.exe", "Kestavo/uninstall.exe"):
            check(needed in files, "%s lacks %s: %s" % (name, needed, sorted(files)))
        check(any(f.startswith("Templates/") for f in files), name + " has no Templates folder")
    documents = glob.glob(pc.drive_c("users", "*", "Documents"))
    copies = os.path.join(documents[0], "Olvar", "Press1", "Templates") if documents else ""
    check(os.path.isdir(copies) and os.listdir(copies),
          "no copy of the templates in the documents folder's Olvar\\Press1\\Templates")
    menu = start_menu(pc)
    for entry in ("Kestavo Press1.lnk", "Kestavo Press1 (console).lnk", "Kestavo Press2.lnk"):
        check(os.path.isfile(os.path.join(menu, "Kestavo", entry)), "no Start-menu entry " + entry)
    startup = startup_folder(menu)
    check(os.path.isfile(os.path.join(startup, "Kestavo Press1.lnk")), "Press1 does not start at log-on")
    check(not os.path.exists(os.path.join(startup, "Kestavo Press2.lnk")),
          "Press2 starts at log-on without /LOGONSTART")
    # The program takes the word out of its folder path to find its press's name.
    check(pc.run(["wine", setup, "/S", "/NAME=KestavoPress", r"/D=C:\Olvar"], timeout=180) == 2,
          "a name holding 'Kestavo' was not refused")
    check(not os.path.exists(pc.drive_c("Olvar", "KestavoPress")),
          "the refused installation was laid out")


def tray_menu(pc, request):
    folder = r"C:\Olvar\Press1\Kestavo"
    return pc.run(["wine", folder + r"\tray-menu.exe", "--installation", folder, request])


def take_screenshot(pc, path):
    from PIL import ImageGrab
    ImageGrab.grab(xdisplay=pc.display).save(path)


def start_icon_program(pc, documents):
    """Starts the installed kestavo.exe as the Start-menu entry does and waits until its
    page says Running."""
    folder = pc.drive_c("Olvar", "Press1", "Kestavo")
    env = dict(pc.env, KESTAVO_DOCUMENTS_DIR=documents.windows_path())
    program = subprocess.Popen(["wine", r"C:\Olvar\Press1\Kestavo\kestavo.exe"], cwd=folder,
                               env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        wait_until(lambda: documents.shown_state() == "Running", "the page to say Running")
    except BaseException:
        end_program(program)
        raise
    return program


def end_program(program):
    if program.poll() is None:
        program.kill()
        program.wait()


def check_icon_program(pc, documents, output):
    program = start_icon_program(pc, documents)
    try:
        documents.drop_job()
        wait_until(lambda: os.path.isfile(os.path.join(documents.console, CONSOLE_FILE)),
                   "the Hamada console file")
        wait_until(lambda: "successful transfered" in read_text(documents.status),
                   "'successful transfered' in the status file")

        for request, state in (("stop", "Stopped"), ("start", "Running")):
            check(tray_menu(pc, request) == 0, "tray-menu %s was refused" % request)
            wait_until(lambda: documents.shown_state() == state,
                       "the page to say %s after the menu's %s" % (state, request))

        check(tray_menu(pc, "show-menu") == 0, "tray-menu show-menu was refused")
        time.sleep(2)  # the menu is drawn by wine's X driver
        take_screenshot(pc, os.path.join(output, "tray-menu.png"))
        tray_menu(pc, "close-menu")

        check(tray_menu(pc, "quit") == 0, "tray-menu quit was refused")
        try:
            code = program.wait(timeout=DEADLINE_SECONDS)
        except subprocess.TimeoutExpired:
            raise TestFailure("the program did not end after the menu's Quit")
        check(code == 0, "the program ended with %d after Quit" % code)
        check("quiting" in documents.log_text(), "no 'quiting' in the log after the menu's Quit")
    finally:
        end_program(program)


# Administrators and SYSTEM change the program folders, Users read and run; whatever was
# in them before takes the same permissions and owner.
PERMISSION_COMMANDS = [
    r'icacls "C:\Olvar\Press1\Kestavo" /setowner *S-1-5-32-544 /Q -> 0',
    r'icacls "C:\Olvar\Press1\Kestavo" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F '
    r'*S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /Q -> 0',
    r'icacls "C:\Olvar\Press1\Templates" /setowner *S-1-5-32-544 /Q -> 0',
    r'icacls "C:\Olvar\Press1\Templates" /inheritance:r /grant:r *S-1-5-32-544:(OI)(CI)F '
    r'*S-1-5-18:(OI)(CI)F *S-1-5-32-545:(OI)(CI)RX /Q -> 0',
    r'icacls "C:\Olvar\Press1\Kestavo\*" /setowner *S-1-5-32-544 /T /C /Q -> 0',
    r'icacls "C:\Olvar\Press1\Kestavo\*" /reset /T /C /Q -> 0',
    r'icacls "C:\Olvar\Press1\Templates\*" /setowner *S-1-5-32-544 /T /C /Q -> 0',
    r'icacls "C:\Olvar\Press1\Templates\*" /reset /T /C /Q -> 0',
]


def check_permissions(pc):
    log = read_text(pc.drive_c("Olvar", "Press1", "Kestavo", "permissions.log"))
    check(log.splitlines() == PERMISSION_COMMANDS,
          "the installer's permission commands differ:\n%s" % log)


def check_linked_templates_refused(pc):
    """A user who could replace Templates with a link to another folder must not make the
    uninstaller delete there: it refuses before deleting anything."""
    templates = pc.drive_c("Olvar", "Press1", "Templates")
    names = sorted(name for name in os.listdir(templates)
                   if os.path.isfile(os.path.join(templates, name)))
    check(names, "no template files in " + templates)
    bait = os.path.join(os.path.dirname(pc.prefix), "elsewhere")
    os.makedirs(bait)
    write_text(os.path.join(bait, names[0]), "not the installer's")
    os.rename(templates, templates + ".moved")
    os.symlink(bait, templates)
    try:
        # In place (_?=), so that the exit code is the uninstaller's own.
        folder = r"C:\Olvar\Press1\Kestavo"
        code = pc.run(["wine", folder + r"\uninstall.exe", "/S", "_?=" + folder], timeout=120)
        check(code != 0, "the uninstaller accepted a link in place of Templates")
        check(os.path.isfile(os.path.join(bait, names[0])),
              "the uninstaller deleted through the link in place of Templates")
        check("Kestavo/kestavo.exe" in installed_files(pc, "Press1"),
              "the refusing uninstaller deleted program files")
    finally:
        os.remove(templates)
        os.rename(templates + ".moved", templates)


def check_uninstall(pc, documents):
    uninstaller = r"C:\Olvar\Press1\Kestavo\uninstall.exe"
    program = start_icon_program(pc, documents)
    try:
        check(pc.run(["wine", uninstaller, "/S"], timeout=120) == 0, "the silent uninstall failed")
        try:
            program.wait(timeout=DEADLINE_SECONDS)
        except subprocess.TimeoutExpired:
            raise TestFailure("the running program did not quit when the uninstaller asked it")
    finally:
        end_program(program)
    pc.wait_for_programs(timeout=120)
    left = installed_files(pc, "Press1")
    check(not left, "the uninstaller left program files: %s" % sorted(left))
    check("Kestavo/kestavo.exe" in installed_files(pc, "Press2"), "uninstalling Press1 removed Press2")
    menu = start_menu(pc)
    check(not os.path.exists(os.path.join(menu, "Kestavo", "Kestavo Press1.lnk")),
          "the Start-menu entry of Press1 stays")
    check(not os.path.exists(os.path.join(startup_folder(menu), "Kestavo Press1.lnk")),
          "the log-on start of Press1 stays")
    check(os.path.isfile(os.path.join(documents.data, "Kestavo.cfg")),
          "the uninstaller removed Kestavo.cfg")
    check(any(name.endswith(".log") for name in os.listdir(os.path.join(documents.data, "Log"))),
          "the uninstaller removed the log")


def run(build_dir, output_dir):
    setups = sorted(glob.glob(os.path.join(build_dir, "kestavo-*-setup.exe")), key=os.path.getmtime)
    check(setups, "no installer in %s: build it with scripts/package-windows" % build_dir)
    os.makedirs(output_dir, exist_ok=True)
    root = tempfile.mkdtemp(prefix="kestavo-installer-")
    pc = None
    try:
        pc = WinePc(root)
        documents = PressDocuments(root, free_port())
        check_installations(pc, setups[-1])
        check_icon_program(pc, documents, output_dir)
        check_permissions(pc)
        check_linked_templates_refused(pc)
        check_uninstall(pc, documents)
    finally:
        if pc is not None:
            pc.close()
        shutil.rmtree(root, ignore_errors=True)


def main():
    return test_main(__doc__.splitlines()[0], run,
                     "the installer and the icon program work under wine")


if __name__ == "__main__":
    sys.exit(main())
