#!/usr/bin/env python3
"""slow_clients.py PORT COUNT SECONDS [SOURCE...]: COUNT connections to
127.0.0.1:PORT, from the loopback SOURCE addresses in turn (127.0.0.2 unless
given), each sending a request's first line and then one byte of a header
every 2 s, never ending it; for SECONDS seconds, then all are closed.

Prints one line: how many connections were opened, how many the server
ended within 1 s of opening (refused by a limit), how many it ended later
and the latest of those ends in seconds after opening, and how many were
still open at the end. Bounded: at most 1,200 connections, 60 s."""
import select
import socket
import sys
import time

port, count, seconds = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3])
sources = sys.argv[4:] or ["127.0.0.2"]
if not (0 < count <= 1200 and 0 < seconds <= 60) or not all(s.startswith("127.") for s in sources):
    sys.exit("slow_clients.py: at most 1200 connections, 60 s, from 127.x.y.z addresses alone")

opened = {}  # socket -> when it connected
ended = []   # seconds after opening at which the server ended each
for i in range(count):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((sources[i % len(sources)], 0))
    try:
        s.connect(("127.0.0.1", port))
        s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ")
        opened[s] = time.monotonic()
    except OSError:
        ended.append(0.0)
        s.close()
total = len(opened) + len(ended)

start = time.monotonic()
next_byte = start + 2
while time.monotonic() - start < seconds and opened:
    by_fd = {s.fileno(): s for s in opened}
    poller = select.poll()
    for fd in by_fd:
        poller.register(fd, select.POLLIN)
    for fd, _ in poller.poll(200):
        s = by_fd[fd]
        # The server says nothing to a request it has not read whole: any
        # read here is its end, or an answer that ends it.
        try:
            s.recv(4096)
        except OSError:
            pass
        ended.append(time.monotonic() - opened.pop(s))
        s.close()
    if time.monotonic() >= next_byte:
        next_byte += 2
        for s in list(opened):
            try:
                s.send(b"a")
            except OSError:
                ended.append(time.monotonic() - opened.pop(s))
                s.close()

refused = sum(1 for t in ended if t < 1)
later = [t for t in ended if t >= 1]
print(f"opened {total}, ended by the server within 1 s {refused}, later {len(later)}"
      f" (the last {max(later) if later else 0:.1f} s after opening), still open after {seconds:.0f} s {len(opened)}")
for s in opened:
    s.close()
