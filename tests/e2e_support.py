"""What the Python end-to-end tests share: failing with a sentence, waiting for a
condition, writing a file, a free port and the command line every such test takes.

Imported by the tests in this folder; Python finds it beside the test that runs.
"""

import argparse
import os
import socket
import time
import traceback

# Generous on purpose: the tests must pass on a loaded machine; they measure no speed.
DEADLINE_SECONDS = 30


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def wait_until(condition, what, deadline=DEADLINE_SECONDS):
    """Polls `condition` until it answers something true; fails naming `what` at the deadline."""
    end = time.monotonic() + deadline
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > end:
            raise TestFailure("gave up waiting for " + what)
        time.sleep(0.2)


def write_text(path, text, newline="\n"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline=newline) as out:
        out.write(text)


def write_settings(path, settings):
    """Kestavo.cfg as the program writes it: one tag a line, Windows line ends."""
    write_text(path, "<table>\r\n" + "".join("\t<%s>%s</%s>\r\n" % (key, value, key)
                                             for key, value in settings) + "</table>",
               newline="")


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def test_main(description, run, passed):
    """Runs `run(build_dir, output_dir)` from the command line (--build-dir, --output-dir,
    the latter <build-dir>/test-output unless given); answers the exit status and prints
    `passed`, or FAILED with the reason."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--build-dir", required=True, help="the configured and built build folder")
    parser.add_argument("--output-dir", help="where screenshots go "
                                             "(default: <build-dir>/test-output)")
    arguments = parser.parse_args()
    build_dir = os.path.abspath(arguments.build_dir)
    output_dir = os.path.abspath(arguments.output_dir or os.path.join(build_dir, "test-output"))
    try:
        run(build_dir, output_dir)
    except TestFailure as failure:
        print("FAILED: %s" % failure)
        return 1
    except Exception:  # a fault of the test itself: show where
        traceback.print_exc()
        print("FAILED")
        return 1
    print("PASSED: " + passed)
    return 0
