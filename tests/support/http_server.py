# Serves a folder over HTTP on 127.0.0.1 at a port the system picks, for the
# download tests: writes the port to a file once listening, answers 404 for
# what is not there, accepts requests below /hang/ without ever answering,
# answers /stream/N with N bytes and no length, ended by closing,
# /drip/N/MS with N bytes every MS milliseconds for ever (no length), and
# /redirect/URL with "302 Found" pointing at URL (the rest of the path,
# percent-decoded); /loop redirects to itself.
# With a certificate and key file after them it speaks TLS. Ends when the
# process that started it is gone.
#
# For test programs that cannot start one themselves (the Windows ones, under
# Wine), "--launcher STATE" starts in the background a launcher on
# 127.0.0.1 that writes its port to STATE and starts servers on request:
# GET /start?tls=0|1 answers "PORT\nFOLDER\n" for a new server serving a new
# folder (with a certificate of its own that no one has signed for tls=1),
# GET /stop/PORT stops that server and removes its folder, GET /quit ends
# everything. It ends too when the process that ran "--launcher" (CTest) is
# gone. "--stop STATE" sends /quit.
import functools
import http.server
import os
import ssl
import sys
import threading
import time
import urllib.parse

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


def launcher(state):
    import shutil
    import subprocess
    import tempfile
    import urllib.request

    watched = os.getppid()
    try:
        os.remove(state)  # one a stopped run left would be taken for this one's
    except OSError:
        pass
    if os.fork() > 0:
        for _ in range(300):
            if os.path.exists(state):
                sys.exit(0)
            time.sleep(0.05)
        sys.exit("the download-server launcher did not start")
    os.setsid()
    devnull = os.open(os.devnull, os.O_RDWR)
    for fd in (0, 1, 2):
        os.dup2(devnull, fd)
    servers = {}  # port -> (process, folder)
    lock = threading.Lock()

    def stop_all():
        with lock:
            for proc, work in servers.values():
                proc.kill()
                proc.wait()
                shutil.rmtree(work, ignore_errors=True)
            servers.clear()
        try:
            os.remove(state)
        except OSError:
            pass
        os._exit(0)

    import signal
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=stop_all).start())

    def watch():
        while True:
            try:
                os.kill(watched, 0)
            except OSError:
                stop_all()
            time.sleep(0.5)

    class Control(http.server.BaseHTTPRequestHandler):
        def answer(self, text, code=200):
            body = text.encode()
            self.send_response(code)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_GET(self):
            url = urllib.parse.urlparse(self.path)
            if url.path == "/start":
                tls = urllib.parse.parse_qs(url.query).get("tls", ["0"])[0] == "1"
                work = tempfile.mkdtemp(prefix="helmsor-http-")
                folder = os.path.join(work, "site")
                os.mkdir(folder)
                args = [sys.executable, os.path.abspath(__file__), folder, os.path.join(work, "port")]
                if tls:
                    cert, key = os.path.join(work, "cert.pem"), os.path.join(work, "key.pem")
                    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048",
                                    "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1"],
                                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    args += [cert, key]
                proc = subprocess.Popen(args)
                port_file = os.path.join(work, "port")
                for _ in range(300):
                    if os.path.exists(port_file):
                        break
                    time.sleep(0.05)
                with open(port_file) as f:
                    port = int(f.read())
                with lock:
                    servers[port] = (proc, work)
                self.answer("%d\n%s/\n" % (port, folder))
            elif url.path.startswith("/stop/"):
                with lock:
                    proc, work = servers.pop(int(url.path[len("/stop/"):]), (None, None))
                if proc:
                    proc.kill()
                    proc.wait()
                    shutil.rmtree(work, ignore_errors=True)
                self.answer("stopped\n")
            elif url.path == "/quit":
                self.answer("bye\n")
                threading.Thread(target=stop_all).start()
            else:
                self.answer("unknown\n", 404)

        def log_message(self, *args):
            pass

    control = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Control)
    control.daemon_threads = True
    threading.Thread(target=watch, daemon=True).start()
    with open(state + ".tmp", "w") as f:
        f.write(str(control.server_address[1]))
    os.rename(state + ".tmp", state)
    control.serve_forever()


if sys.argv[1] == "--launcher":
    launcher(sys.argv[2])
    sys.exit(0)
if sys.argv[1] == "--stop":
    import urllib.request
    try:
        with open(sys.argv[2]) as f:
            urllib.request.urlopen("http://127.0.0.1:%s/quit" % f.read().strip(), timeout=10).read()
    except OSError:
        pass
    sys.exit(0)

folder, port_file = sys.argv[1], sys.argv[2]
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
