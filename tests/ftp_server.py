#!/usr/bin/python3
"""A real FTP server on loopback for the tests: one user, one home folder.

Writes the port it listens on into --port-file once it accepts connections. While the
file named by --stall-marker exists, every upload and download stops after the server
has announced it ("150") and never finishes, as a server that hangs mid-transfer does.
Once the file named by --stop-marker exists, the server ends at once, as if killed, and
says so by writing --ended-marker: a test under wine cannot signal or wait for a program
of this machine, so both sides speak through files.
"""
import argparse
import os
import time

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import ThreadedFTPServer


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--home", required=True)
    parser.add_argument("--user", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--stall-marker", default="")
    parser.add_argument("--stop-marker", default="")
    parser.add_argument("--ended-marker", default="")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.home, perm="elradfmwMT")

    stall_marker = args.stall_marker

    class Handler(FTPHandler):
        def _stall_if_asked(self):
            if stall_marker and os.path.exists(stall_marker):
                self.respond("150 File status okay. About to open data connection.")
                # Tells a test that a transfer is under way and hanging now.
                open(stall_marker + ".hit", "w").close()
                # Hangs this session only: the threaded server gives each its own thread.
                while os.path.exists(stall_marker):
                    time.sleep(0.1)
                return True
            return False

        def ftp_RETR(self, file):
            if self._stall_if_asked():
                return
            return super().ftp_RETR(file)

        def ftp_STOR(self, file, mode="w"):
            if self._stall_if_asked():
                return
            return super().ftp_STOR(file, mode)

    Handler.authorizer = authorizer
    # A refused login is answered at once rather than after the library's 3 s pause, so a
    # test of a wrong password does not race its own deadlines on a loaded machine.
    Handler.auth_failed_timeout = 0
    Handler.permit_foreign_addresses = False
    # Active mode connects back to the client on loopback from an unprivileged port.
    Handler.permit_privileged_ports = True

    server = ThreadedFTPServer(("127.0.0.1", args.port), Handler)
    port = server.socket.getsockname()[1]
    temporary = args.port_file + ".part"
    with open(temporary, "w") as out:
        out.write(str(port))
    os.replace(temporary, args.port_file)
    while not (args.stop_marker and os.path.exists(args.stop_marker)):
        server.serve_forever(timeout=0.1, blocking=False)
    if args.ended_marker:
        open(args.ended_marker, "w").close()
    # No goodbye to the sessions, hanging ones included: the end of a server that died.
    os._exit(0)


if __name__ == "__main__":
    main()
