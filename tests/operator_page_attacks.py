#!/usr/bin/env python3
"""Measures what callers without the access token can make the operator page cost.

Installs the built program into a temporary folder (as the browser test does), starts it with
the page on a free port, and sends each attack in turn, printing the program's resident memory
(VmRSS now, VmHWM peak) and whether it survived and still answers with the token:

  a request line without end ("GET /" and then bytes without a line end)
  a chunked POST without the token
  slow clients that send one byte every few seconds (does the page answer? how long does
  SIGTERM then take to end the program?)

  tests/operator_page_attacks.py --build-dir build [--mib 512] [--chunked-mib 600]
                                 [--slow 8] [--slow-seconds 10]

Not part of ctest (the volumes take a while); the unit tests of the server send the same
attacks in smaller volumes. An address-space cap (ulimit -v) before running shows whether an
attack ends the program.
"""

import argparse
import os
import shutil
import socket
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import operator_page_browser_test as page_test  # noqa: E402

MIB = 1024 * 1024


def memory(pid):
    values = {}
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                key, _, rest = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    values[key] = int(rest.split()[0]) // 1024
    except FileNotFoundError:
        return None
    return values


def reset_peak(pid):
    """Starts VmHWM again from the present VmRSS, so each attack shows its own peak."""
    try:
        with open("/proc/%d/clear_refs" % pid, "w") as clear:
            clear.write("5")
    except OSError:
        pass


def page_answers(port, token, timeout=5):
    request = urllib.request.Request("http://127.0.0.1:%d/log/tail" % port,
                                     headers={"X-Kestavo-Token": token})
    started = time.monotonic()
    try:
        with urllib.request.urlopen(request, timeout=timeout) as answer:
            return answer.status == 200, time.monotonic() - started
    except Exception:
        return False, time.monotonic() - started


def flood(port, head, piece, total, pid):
    """Sends `head` and then `piece` until `total` bytes went out or the server stops
    taking them; answers (bytes sent, peak MiB seen, how it ended)."""
    connection = socket.create_connection(("127.0.0.1", port))
    connection.settimeout(10)
    sent = 0
    ended = "all sent"
    try:
        connection.sendall(head)
        while sent < total:
            connection.sendall(piece)
            sent += len(piece)
    except socket.timeout:
        ended = "server stopped reading"
    except OSError as error:
        ended = "server closed (%s)" % error.strerror
    try:
        connection.settimeout(2)
        answer = connection.recv(200)
        if answer:
            ended += ", answered " + answer.split(b"\r\n")[0].decode("latin-1")
    except OSError:
        pass
    connection.close()
    return sent, ended


def report(name, program, port, token, before, sent, ended):
    time.sleep(0.5)
    alive = program.process.poll() is None
    after = memory(program.process.pid) if alive else None
    answers, seconds = page_answers(port, token) if alive else (False, 0)
    print("%-28s sent %5d MiB, %s; program %s, RSS before %s MiB, now %s MiB, peak %s MiB; "
          "page answers: %s (%.2f s)" %
          (name, sent // MIB, ended, "alive" if alive else "ENDED (%s)" % program.process.returncode,
           before["VmRSS"], after["VmRSS"] if after else "-", after["VmHWM"] if after else "-",
           answers, seconds))
    return alive


def slow_clients(port, count, stop):
    def client():
        try:
            connection = socket.create_connection(("127.0.0.1", port))
            connection.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n" % port)
            while not stop.is_set():
                connection.sendall(b"X")
                stop.wait(2)
            connection.close()
        except OSError:
            pass
    threads = [threading.Thread(target=client, daemon=True) for _ in range(count)]
    for thread in threads:
        thread.start()
    return threads


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--mib", type=int, default=512)
    parser.add_argument("--chunked-mib", type=int, default=600)
    parser.add_argument("--slow", type=int, default=8)
    parser.add_argument("--slow-seconds", type=float, default=10)
    arguments = parser.parse_args()
    root = tempfile.mkdtemp(prefix="kestavo-attacks-")
    program = None
    try:
        installation = page_test.Installation(os.path.abspath(arguments.build_dir), root,
                                              page_test.free_port())
        program = page_test.RunningProgram(installation)
        match = program.page_address()
        port, token = int(match.group(2)), match.group(3)
        pid = program.process.pid
        time.sleep(1)
        print("program started: RSS %s MiB" % memory(pid)["VmRSS"])

        reset_peak(pid)
        before = memory(pid)
        sent, ended = flood(port, b"GET /", b"a" * MIB, arguments.mib * MIB, pid)
        if not report("request line without end", program, port, token, before, sent, ended):
            return 1

        reset_peak(pid)
        before = memory(pid)
        chunk = b"100000\r\n" + b"a" * MIB + b"\r\n"
        head = (b"POST /settings HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n"
                b"Content-Type: application/x-www-form-urlencoded\r\n"
                b"Transfer-Encoding: chunked\r\n\r\n" % port)
        sent, ended = flood(port, head, chunk, arguments.chunked_mib * MIB, pid)
        if not report("chunked POST without token", program, port, token, before, sent, ended):
            return 1

        stop = threading.Event()
        threads = slow_clients(port, arguments.slow, stop)
        time.sleep(arguments.slow_seconds)
        answers, seconds = page_answers(port, token)
        print("%d slow clients for %.0f s: page answers: %s (%.2f s)" %
              (arguments.slow, arguments.slow_seconds, answers, seconds))
        started = time.monotonic()
        program.process.send_signal(page_test.signal.SIGTERM)
        try:
            status = program.process.wait(timeout=20)
            print("SIGTERM with the slow clients connected: ended with %d after %.2f s" %
                  (status, time.monotonic() - started))
        except page_test.subprocess.TimeoutExpired:
            print("SIGTERM with the slow clients connected: still running after 20 s")
            stop.set()
            left = time.monotonic()
            try:
                status = program.process.wait(timeout=30)
                print("  ended with %d %.2f s after the slow clients left" %
                      (status, time.monotonic() - left))
            except page_test.subprocess.TimeoutExpired:
                print("  still running 30 s after the slow clients left")
        stop.set()
        for thread in threads:
            thread.join(timeout=5)
        return 0
    finally:
        if program is not None and program.process.poll() is None:
            program.process.kill()
            program.process.wait()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
