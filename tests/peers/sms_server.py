#!/usr/bin/python3
"""HTTPS stand-in of the SMS service for the messaging tests.

Usage: sms_server.py CERT KEY RECORD REPLIES
Prints its port on the first line of standard output. Every request is appended to RECORD as
one JSON line (method, path, headers, body). REPLIES is a JSON list read at each request: the
n-th request gets the n-th entry (the last one repeats), an object with "status" and "body",
optionally "delay" (seconds), "location" (a redirect target) or "close" (hang up, no reply).
"""
import http.server
import json
import ssl
import sys
import time

cert, key, record, replies = sys.argv[1:5]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length).decode("utf-8", "replace")
        with open(record, "a", encoding="utf-8") as f:
            f.write(json.dumps({"method": self.command, "path": self.path,
                                "headers": dict(self.headers.items()), "body": body}) + "\n")
        with open(record, encoding="utf-8") as f:
            count = sum(1 for _ in f)
        # The n-th request gets the n-th canned reply; the last one repeats for any later request.
        with open(replies, encoding="utf-8") as f:
            canned = json.load(f)
        reply = canned[min(count, len(canned)) - 1]
        if reply.get("delay"):
            time.sleep(reply["delay"])
        if reply.get("close"):
            self.close_connection = True
            return
        payload = reply.get("body", "").encode("utf-8")
        self.send_response(reply.get("status", 201))
        if reply.get("location"):
            self.send_header("Location", reply["location"])
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    do_POST = handle_any
    do_GET = handle_any

    def log_message(self, *args):
        pass


ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.socket = ctx.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
