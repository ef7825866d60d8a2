#!/usr/bin/python3
"""Loopback SMTP server for the messaging tests.

Usage: smtp_server.py MODE CERT KEY RECORD
MODE is "tls" (implicit TLS), "starttls" (STARTTLS required) or "plain" (no STARTTLS offered).
Prints its port on the first line of standard output, then appends one JSON line to RECORD per
connection ({"event": "connect"}) and per accepted message ({"event": "message", ...}).
It accepts the login shop / s3cret when the client authenticates.
"""
import asyncio
import logging
import warnings
import json
import ssl
import sys

from aiosmtpd.smtp import SMTP, AuthResult

mode, cert, key, record = sys.argv[1:5]
warnings.simplefilter("ignore")
logging.disable(logging.CRITICAL)


def write(entry):
    with open(record, "a", encoding="utf-8") as f:
        f.write(json.dumps(entry) + "\n")


class Handler:
    async def handle_DATA(self, server, session, envelope):
        login = None
        if session.authenticated and session.auth_data is not None:
            login = getattr(session.auth_data, "login", b"").decode("utf-8", "replace")
        write({
            "event": "message",
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "data": envelope.original_content.decode("utf-8", "replace"),
            "login": login,
        })
        return "250 OK"


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = getattr(auth_data, "login", None) == b"shop" and \
        getattr(auth_data, "password", None) == b"s3cret"
    return AuthResult(success=ok, handled=False, auth_data=auth_data)


class RecordingSMTP(SMTP):
    def connection_made(self, transport):
        write({"event": "connect"})
        super().connection_made(transport)


ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
ctx.load_cert_chain(cert, key)

loop = asyncio.new_event_loop()
asyncio.set_event_loop(loop)


def factory():
    common = dict(hostname="localhost", loop=loop, authenticator=authenticator)
    if mode == "tls":
        return RecordingSMTP(Handler(), auth_require_tls=False, **common)
    if mode == "starttls":
        return RecordingSMTP(Handler(), tls_context=ctx, require_starttls=True, **common)
    return RecordingSMTP(Handler(), auth_require_tls=False, **common)


server = loop.run_until_complete(
    loop.create_server(factory, "127.0.0.1", 0, ssl=ctx if mode == "tls" else None))
print(server.sockets[0].getsockname()[1], flush=True)
loop.run_forever()
