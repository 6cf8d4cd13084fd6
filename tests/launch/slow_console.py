#!/usr/bin/env python3
"""A console whose downloads never finish.

Usage: slow_console.py FOLDER [update|script|status|cut-status]. With "update" the policy
requires a newer version, so the application starts downloading it at once. The update archive
and the uninstall script (and with "status" the account status) get their headers and a first
few bytes, then the connection stays open; each leaves a file named after its last path segment
in FOLDER, so a test knows the transfer is under way. With "script" the uninstall script arrives
whole, and runs until it is killed. With "cut-status" the account status is cut off mid-body and
leaves "cut-status". Anything else is not found.
"""
import http.server
import json
import os
import socket
import socketserver
import sys
import time

folder = sys.argv[1]
mode = sys.argv[2] if len(sys.argv) > 2 else ""
required = "999.0.0" if mode == "update" else ""
SCRIPT = b'echo $$ >"$HOME/hung.pid"\nexec sleep 1000\n'
POLICY = json.dumps({"latest": required, "minSupported": required}).encode()
STATUS = "/api/agent/status"
DRIPPED = ("/agent/app", "/agent/uninstall") + ((STATUS,) if mode == "status" else ())


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/agent/policy":
            self.answer(200, POLICY, "application/json")
            return
        if path == "/agent/uninstall" and mode == "script":
            self.answer(200, SCRIPT, "text/x-shellscript")
            return
        if path == STATUS and mode == "cut-status":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", "1000")
            self.end_headers()
            self.wfile.write(b'{"earned24h": ')
            self.wfile.flush()
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            open(os.path.join(folder, "cut-status"), "w").close()
            return
        if path not in DRIPPED:
            self.answer(404, b"", "text/plain")
            return
        open(os.path.join(folder, "requested-" + path.rsplit("/", 1)[-1]), "w").close()
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(1 << 30))
        self.end_headers()
        self.wfile.write(b"#!")
        self.wfile.flush()
        while True:
            time.sleep(1)

    def do_POST(self):
        self.answer(404, b"", "text/plain")

    def answer(self, status, body, kind):
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


server = Server(("127.0.0.1", 0), Handler)
print("listening on http://127.0.0.1:%d" % server.server_address[1], flush=True)
server.serve_forever()
