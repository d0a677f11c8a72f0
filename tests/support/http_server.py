# Serves a folder over HTTP on 127.0.0.1 at a port the system picks, for the
# download tests: writes the port to a file once listening, answers 404 for
# what is not there, accepts requests below /hang/ without ever answering,
# answers /stream/N with N bytes and no length, ended by closing,
# /drip/N/MS with N bytes every MS milliseconds for ever (no length), and
# /redirect/URL with "302 Found" pointing at URL (the rest of the path,
# percent-decoded); /loop redirects to itself.
# With a certificate and key file after them it speaks TLS. Ends when the
# process that started it is gone.
import functools
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse

folder, port_file = sys.argv[1], sys.argv[2]
parent = os.getppid()


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/hang/"):
            time.sleep(3600)
            return
        if self.path.startswith("/redirect/") or self.path == "/loop":
            self.send_response(302)
            self.send_header("Location", urllib.parse.unquote(self.path[len("/redirect/"):]) if self.path != "/loop" else "/loop")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/drip/"):
            size, ms = (int(x) for x in self.path[len("/drip/"):].split("/"))
            self.send_response(200)
            self.end_headers()
            # Ends when the client gives up (or after an hour).
            try:
                for _ in range(int(3600 * 1000 / ms)):
                    self.wfile.write(b"x" * size)
                    time.sleep(ms / 1000)
            except OSError:
                pass
            return
        if self.path.startswith("/stream/"):
            left = int(self.path[len("/stream/"):])
            self.send_response(200)
            self.end_headers()
            block = b"x" * 65536
            while left > 0:
                self.wfile.write(block[:left])
                left -= len(block)
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def watch_parent():
    while os.getppid() == parent:
        time.sleep(0.5)
    os._exit(0)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
server.daemon_threads = True
if len(sys.argv) > 4:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)
threading.Thread(target=watch_parent, daemon=True).start()
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
