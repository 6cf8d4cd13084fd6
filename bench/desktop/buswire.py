"""What a dbus-monitor --pcap capture holds: each message's time, size and header (its type,
sender, destination, path, interface and member), so a bench can say what its bytes were."""
import struct

TYPES = {1: "call", 2: "return", 3: "error", 4: "signal"}
# Header field codes and the names they carry.
FIELDS = {1: "path", 2: "interface", 3: "member", 4: "error", 5: "reply_serial",
          6: "destination", 7: "sender", 8: "signature", 9: "fds"}


def _align(offset, n):
    return (offset + n - 1) // n * n


def header(message):
    """The header of one message as a dict, or None when it cannot be read."""
    if len(message) < 16:
        return None
    order = "<" if message[0:1] == b"l" else ">"
    kind = message[1]
    serial, = struct.unpack_from(order + "I", message, 8)
    fields_length, = struct.unpack_from(order + "I", message, 12)
    fields = {"type": TYPES.get(kind, str(kind)), "serial": serial}
    offset, end = 16, 16 + fields_length
    while offset < end and offset < len(message):
        offset = _align(offset, 8)
        if offset >= end:
            break
        code = message[offset]
        signature_length = message[offset + 1]
        signature = message[offset + 2:offset + 2 + signature_length].decode()
        offset += 3 + signature_length
        if signature in ("s", "o"):
            offset = _align(offset, 4)
            length, = struct.unpack_from(order + "I", message, offset)
            value = message[offset + 4:offset + 4 + length].decode(errors="replace")
            offset += 5 + length
        elif signature == "g":
            length = message[offset]
            value = message[offset + 1:offset + 1 + length].decode()
            offset += 2 + length
        elif signature == "u":
            offset = _align(offset, 4)
            value, = struct.unpack_from(order + "I", message, offset)
            offset += 4
        else:
            return fields
        fields[FIELDS.get(code, str(code))] = value
    return fields


def messages(path):
    """(time, length, header) of every message in a capture."""
    data = open(path, "rb").read()
    offset = 24
    while offset + 16 <= len(data):
        seconds, micros, captured, length = struct.unpack_from("=IIII", data, offset)
        body = data[offset + 16:offset + 16 + captured]
        offset += 16 + captured
        yield seconds + micros / 1e6, length, header(body)


def breakdown(path, start, end, names=None):
    """Bytes and counts between two times, by what each message was: a signal or call by its
    member, a reply by the member of the call it answers. `names` maps unique bus names to
    readable ones."""
    names = names or {}
    calls, kinds = {}, {}
    for when, length, fields in messages(path):
        if not fields:
            continue
        if fields["type"] == "call":
            calls[(fields.get("sender"), fields["serial"])] = fields.get("member", "?")
        if not start <= when <= end:
            continue
        if fields["type"] in ("return", "error"):
            member = calls.get((fields.get("destination"), fields.get("reply_serial")), "?")
            key = f"{fields['type']} of {member} to {names.get(fields.get('destination'), fields.get('destination'))}"
        else:
            key = f"{fields['type']} {fields.get('member', '?')} from {names.get(fields.get('sender'), fields.get('sender'))}"
        total = kinds.setdefault(key, [0, 0])
        total[0] += length
        total[1] += 1
    return dict(sorted(kinds.items(), key=lambda kv: -kv[1][0]))
