#!/usr/bin/env python3
"""local_tsa.py PORT_FILE WORK_DIR ANSWERS...: an RFC 3161 timestamp server
on 127.0.0.1 for the release tests, answered by `openssl ts -reply` with a
throwaway timestamping certificate that it makes in WORK_DIR. It writes
its port to PORT_FILE, then answers one POST per ANSWER, in order, and
exits: "grant" with a granted timestamp token, "404" or "500" with that
HTTP status and no token. It waits at most 300 s for each."""

import http.server
import os
import subprocess
import sys

port_file, work, answers = sys.argv[1], sys.argv[2], sys.argv[3:]
key, certificate = os.path.join(work, "tsa.key"), os.path.join(work, "tsa.crt")
config = os.path.join(work, "tsa.cnf")
subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key,
                "-out", certificate, "-days", "1", "-subj", "/CN=syscheck throwaway timestamp server",
                "-addext", "extendedKeyUsage=critical,timeStamping"],
               check=True, capture_output=True)
with open(config, "w") as f:
    f.write(f"""[ tsa ]
default_tsa = tsa_config
[ tsa_config ]
serial = {work}/tsa.serial
signer_cert = {certificate}
signer_key = {key}
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
accuracy = secs:1
ess_cert_id_alg = sha256
""")
with open(os.path.join(work, "tsa.serial"), "w") as f:
    f.write("01\n")


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        request = self.rfile.read(int(self.headers.get("Content-Length", "0")))
        answer = answers.pop(0)
        if answer != "grant":
            self.send_error(int(answer))
            return
        query = os.path.join(work, "query.tsq")
        with open(query, "wb") as f:
            f.write(request)
        reply = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", query,
                                "-out", "-"], capture_output=True)
        if reply.returncode != 0:
            self.send_error(500)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply.stdout)))
        self.end_headers()
        self.wfile.write(reply.stdout)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
server.timeout = 300
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_address[1]))
os.replace(port_file + ".tmp", port_file)
while answers:
    server.handle_request()
