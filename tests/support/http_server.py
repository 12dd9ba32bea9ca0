#!/usr/bin/env python3
"""A small HTTP server for tests, on 127.0.0.1 and a free port (printed as the first line).

Usage: http_server.py ROUTES.json
ROUTES maps a request path (with its query) to an answer:
  {"status": 200, "body": "text", "body_base64": "raw bytes", "headers": {"Name": "value"},
   "size": N (a body of N bytes instead of "body"), "chunked": false (no Content-Length),
   "echo_headers": false (the request's headers as a JSON object),
   "held": false (no answer until the file ROUTES.release exists, or a minute has passed)}
Unknown paths answer 404. Every request line is appended to ROUTES.log, and the path of every
answer, before it is sent, to ROUTES.answered.
"""
import base64
import json
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROUTES_FILE = sys.argv[1]
with open(ROUTES_FILE, encoding="utf-8") as f:
    ROUTES = json.load(f)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(ROUTES_FILE + ".log", "a", encoding="utf-8") as log:
            log.write(self.path + "\n")
        route = ROUTES.get(self.path)
        if route is None:
            self.answer(404, b"not found", {})
            return
        if route.get("held"):
            # The test's latch; the minute only keeps a test that never releases from hanging.
            deadline = time.monotonic() + 60
            while not os.path.exists(ROUTES_FILE + ".release") and time.monotonic() < deadline:
                time.sleep(0.01)
        if route.get("echo_headers"):
            body = json.dumps(dict(self.headers.items())).encode()
        elif "size" in route:
            body = None
        elif "body_base64" in route:
            body = base64.b64decode(route["body_base64"])
        else:
            body = route.get("body", "").encode("utf-8")
        with open(ROUTES_FILE + ".answered", "a", encoding="utf-8") as log:
            log.write(self.path + "\n")
        self.answer(route.get("status", 200), body, route.get("headers", {}), route.get("size"),
                    route.get("chunked", False))

    def answer(self, status, body, headers, size=None, chunked=False):
        try:
            self.send_response(status)
            for name, value in headers.items():
                self.send_header(name, value)
            length = size if body is None else len(body)
            if chunked:
                self.send_header("Transfer-Encoding", "chunked")
            else:
                self.send_header("Content-Length", str(length))
            self.end_headers()
            piece = b"x" * 65536
            sent = 0
            while sent < length:
                part = body[sent:sent + 65536] if body is not None else piece[:min(65536, length - sent)]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part) if chunked else part)
                sent += len(part)
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
        except (BrokenPipeError, ConnectionResetError):
            pass


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # a client that hangs up early (a size limit, a time-out) is what some tests want


server = Server(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
