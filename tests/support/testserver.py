#!/usr/bin/env python3
"""A small update server for the HTTP client tests, on 127.0.0.1 at a free port.

Usage: testserver.py ROOT. Prints the port on the first line of stdout, then serves until killed.

  /files/<name>      the file ROOT/<name> (404 when missing); when only ROOT/<name>.cut exists,
                     its length is announced, half of it sent, then the connection closed; when
                     only ROOT/<name>.404 or ROOT/<name>.500 exists, its text with that status
  /text/<n>          n bytes of printable text
  /binary/<n>        n bytes running through every byte value
  /echo...           "METHOD path" and, for a body, "Content-Type: ..." and "Body: ..."
  /headers           the request headers as received
  /auth              needs basic authentication user:secret; else 401 with an HTML page
  /unauth-lower      a 200 HTML page that says unauthorised in lower case
  /missing           404 with a plain text body
  /broken            announces 5000 bytes, sends 1500, then closes the connection
  /trickle           announces 5000 bytes, sends 1500, then stays silent
  /moved             302 to /text/10
  /loop              302 to itself
  /endless           a chunked body that never ends (until the client goes, or 64 MB)
  /drip/<n>          announces n bytes and sends one every 0.1 s
  /redirect/<url>    302 to <url> (another scheme, a closed port ...)
  /garbage           a first line that is no HTTP status line, then the connection closed
  /captive           a 200 HTML page, as a captive portal sends for any address
  /gzip              a 200 body of gzip-compressed bytes
  http://host/path   (a request sent to us as a proxy) "Proxied " and the full URL
"""

import base64
import os
import sys
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = sys.argv[1] if len(sys.argv) > 1 else "."
GOOD_AUTH = "Basic " + base64.b64encode(b"user:secret").decode()
UNAUTHORISED_PAGE = b"<HTML><BODY><H1>401</H1>User is Unauthorised.</BODY></HTML>"


def text_body(n):
    pattern = b"The quick brown fox jumps over the lazy dog.\r\n"
    return (pattern * (n // len(pattern) + 1))[:n]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="text/plain", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(body)

    def partial(self, then_close):
        self.send_response(200)
        self.send_header("Content-Length", "5000")
        self.end_headers()
        self.wfile.write(text_body(1500))
        self.wfile.flush()
        if then_close:
            self.close_connection = True
            return
        time.sleep(30)

    def endless(self):
        self.send_response(200)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()
        chunk = text_body(65536)
        try:
            for _ in range(1024):  # 64 MB at most
                self.wfile.write(b"%x\r\n%s\r\n" % (len(chunk), chunk))
        except OSError:
            pass
        self.close_connection = True

    def drip(self, n):
        self.send_response(200)
        self.send_header("Content-Length", str(n))
        self.end_headers()
        try:
            for byte in text_body(n):
                self.wfile.write(bytes([byte]))
                self.wfile.flush()
                time.sleep(0.1)
        except OSError:
            pass

    def cut_short(self, name):
        with open(name, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body[: len(body) // 2])
        self.wfile.flush()
        self.close_connection = True

    def do_GET(self):
        self.handle_request("")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.handle_request(self.rfile.read(length).decode("latin-1"))

    def handle_request(self, body):
        path = self.path
        if path.startswith("http://"):
            self.reply(200, ("Proxied " + path).encode("latin-1"))
        elif path.startswith("/files/"):
            name = os.path.join(ROOT, urllib.parse.unquote(path[len("/files/"):]))
            if os.path.isfile(name):
                with open(name, "rb") as f:
                    self.reply(200, f.read())
            elif os.path.isfile(name + ".cut"):
                self.cut_short(name + ".cut")
            elif os.path.isfile(name + ".404") or os.path.isfile(name + ".500"):
                status = 404 if os.path.isfile(name + ".404") else 500
                with open("%s.%d" % (name, status), "rb") as f:
                    self.reply(status, f.read())
            else:
                self.reply(404, b"File not found")
        elif path.startswith("/text/"):
            self.reply(200, text_body(int(path[len("/text/"):])))
        elif path.startswith("/binary/"):
            n = int(path[len("/binary/"):])
            self.reply(200, bytes(i % 256 for i in range(n)), "application/octet-stream")
        elif path.startswith("/echo"):
            lines = [self.command + " " + path]
            if self.headers.get("Content-Type"):
                lines.append("Content-Type: " + self.headers.get("Content-Type"))
            if body:
                lines.append("Body: " + body)
            self.reply(200, "\n".join(lines).encode("latin-1"))
        elif path == "/headers":
            self.reply(200, str(self.headers).encode("latin-1"))
        elif path == "/auth":
            if self.headers.get("Authorization") == GOOD_AUTH:
                self.reply(200, b"Welcome")
            else:
                self.reply(401, UNAUTHORISED_PAGE, "text/html",
                           [("WWW-Authenticate", 'Basic realm="updates"')])
        elif path == "/unauth-lower":
            self.reply(200, b"<html><body>you are unauthorised</body></html>", "text/html")
        elif path == "/missing":
            self.reply(404, b"File not found")
        elif path == "/broken":
            self.partial(then_close=True)
        elif path == "/trickle":
            self.partial(then_close=False)
        elif path == "/moved":
            self.reply(302, b"", extra=[("Location", "/text/10")])
        elif path == "/loop":
            self.reply(302, b"", extra=[("Location", "/loop")])
        elif path == "/endless":
            self.endless()
        elif path.startswith("/redirect/"):
            self.reply(302, b"", extra=[("Location", urllib.parse.unquote(path[len("/redirect/"):]))])
        elif path == "/garbage":
            self.wfile.write(b"HELLO THERE, THIS IS NO HTTP\r\n\r\n")
            self.wfile.flush()
            self.close_connection = True
        elif path == "/captive":
            self.reply(200, b"<!DOCTYPE html>\n<html><head><title>Sign in</title></head>"
                       b"<body>Sign in to the hotel network</body></html>\n", "text/html")
        elif path == "/gzip":
            self.reply(200, b"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xcbH\xcd\xc9\xc9\x07\x00\x86\xa6\x106\x05\x00\x00\x00",
                       "application/gzip")
        elif path.startswith("/drip/"):
            self.drip(int(path[len("/drip/"):]))
        else:
            self.reply(404, b"Unknown test path")


def main():
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
