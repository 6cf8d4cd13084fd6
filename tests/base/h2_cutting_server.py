#!/usr/bin/env python3
"""An HTTP/2 server over TLS that answers every request with 200 and the first half of a body,
then cuts it off, which Debian's nghttpd cannot be made to do: it resets the stream with the
error code named (NO_ERROR, INTERNAL_ERROR...), or with SHORT ends the stream cleanly short of
the Content-Length it announced. Usage: h2_cutting_server.py KEY CERT CUT. Prints the port it
listens on."""
import socket
import ssl
import sys

import h2.config
import h2.connection
import h2.errors
import h2.events
import h2.exceptions

key, certificate, cut = sys.argv[1], sys.argv[2], sys.argv[3]
half = b"echo first half\n"
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(certificate, key)
context.set_alpn_protocols(["h2"])
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
print(listener.getsockname()[1], flush=True)

while True:
    connection, _ = listener.accept()
    try:
        tls = context.wrap_socket(connection, server_side=True)
    except (ssl.SSLError, OSError):
        connection.close()
        continue
    h2c = h2.connection.H2Connection(h2.config.H2Configuration(client_side=False))
    h2c.initiate_connection()
    tls.sendall(h2c.data_to_send())
    try:
        while data := tls.recv(65535):
            for event in h2c.receive_data(data):
                if isinstance(event, h2.events.RequestReceived):
                    headers = [(":status", "200")]
                    if cut == "SHORT":
                        headers.append(("content-length", str(2 * len(half))))
                    h2c.send_headers(event.stream_id, headers)
                    h2c.send_data(event.stream_id, half)
                    if cut == "SHORT":
                        h2c.end_stream(event.stream_id)
                    else:
                        h2c.reset_stream(event.stream_id, h2.errors.ErrorCodes[cut])
            tls.sendall(h2c.data_to_send())
    except (ssl.SSLError, OSError, h2.exceptions.ProtocolError):
        pass
    tls.close()
