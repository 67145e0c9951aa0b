#!/usr/bin/env python3
"""A batch's line of progress as a terminal shows it: standard error on a pseudo-terminal, the
input a FIFO that this script feeds line by line, so that the program is mid-batch whatever the
machine's speed; then the same without a terminal, and with -q.
    progress_on_terminal.py PROGRAM"""
import os, pty, re, subprocess, sys, tempfile, threading, time

program = sys.argv[1]
failures = []
LIMIT = 60  # seconds for any one wait; the work takes well under one
LINE = re.compile(rb'\rzelvan-cli: ([0-9,]+) ringtones?, [0-9.]+ a second(, [0-9:]+ left)? *')


def run_on_terminal(arguments, feed=None):
    """Runs the program with standard error on a pseudo-terminal; returns (status, what the
    terminal got, seconds). feed(fifo, seen) writes the input while seen() gives the terminal's bytes."""
    master, slave = pty.openpty()
    work = tempfile.mkdtemp()
    fifo = os.path.join(work, 'in')
    os.mkfifo(fifo)
    got = bytearray()
    started = time.monotonic()
    child = subprocess.Popen([program] + [fifo if a == 'FIFO' else a for a in arguments],
                             stdout=open(os.path.join(work, 'out'), 'wb'), stderr=slave, stdin=subprocess.DEVNULL)
    os.close(slave)

    def read():
        while True:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                return
            if not chunk:
                return
            got.extend(chunk)
    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    if feed:
        with open(fifo, 'wb', buffering=0) as writer:
            feed(writer, lambda: bytes(got))
    status = child.wait(timeout=LIMIT)
    seconds = time.monotonic() - started
    reader.join(timeout=LIMIT)
    os.close(master)
    return status, bytes(got), seconds


def until(condition):
    deadline = time.monotonic() + LIMIT
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.02)
    return True


def feed_lines(count_wanted):
    """Writes a ringtone a line until the terminal shows count_wanted of them done, or the limit."""
    def feed(writer, seen):
        # Past the first megabyte, which tells the program that the input is lines of text, each
        # line is taken as it comes.
        writer.write(b'x:d=4,o=5:c6.,d\n' * 70000)
        written = 70000
        deadline = time.monotonic() + LIMIT
        while time.monotonic() < deadline:
            writer.write(b'x:d=4,o=5:c6.,d\n')
            written += 1
            counts = [int(m.group(1).replace(b',', b'')) for m in LINE.finditer(seen())]
            if counts and max(counts) >= count_wanted:
                return
            time.sleep(0.05)
        failures.append('no progress line showed %d ringtones after %d were written: %r' % (count_wanted, written, seen()[-300:]))
    return feed


# Mid-batch, the line is there and grows; at the end it is cleared, the findings all in the file.
status, got, seconds = run_on_terminal(['check', '--lines', '--progress', 'FIFO'], feed_lines(70005))
counts = [int(m.group(1).replace(b',', b'')) for m in LINE.finditer(got)]
if status != 1:
    failures.append('check ended with %d' % status)
if len(counts) < 2 or counts != sorted(counts):
    failures.append('the progress line did not count up: %r' % got[-300:])
# Redrawn at most 10 times a second: never more lines than that over the whole run, and one.
if len(counts) > 10 * seconds + 1:
    failures.append('%d progress lines in %.1f s' % (len(counts), seconds))
if not re.search(rb'\r +\r$', got):
    failures.append('the progress line was not cleared at the end: %r' % got[-100:])

# A file's size gives the time left.
work = tempfile.mkdtemp()
collection = os.path.join(work, 'collection.txt')
with open(collection, 'wb') as f:
    f.write(b'x:d=4,o=5:c6.,d\n' * 20000)
status, got, _ = run_on_terminal(['check', '--lines', '--progress', collection])
if not re.search(rb', [0-9]+:[0-9]{2} left', got):
    failures.append('no time left for a file: %r' % got[:200])

# -q on a terminal, and no terminal at all: no line.
status, got, _ = run_on_terminal(['check', '--lines', '--progress', '-q', collection])
if b'ringtone' in got:
    failures.append('-q showed progress: %r' % got[:200])
quiet = subprocess.run([program, 'check', '--lines', '--progress', collection], stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=LIMIT)
if quiet.stderr:
    failures.append('progress without a terminal: %r' % quiet.stderr[:200])

# A message in mid-batch clears the line first: it stands on a line of its own.
def feed_with_unreadable(writer, seen):
    feed_lines(70002)(writer, seen)
status, got, _ = run_on_terminal(['check', '--lines', '--progress', 'FIFO', os.path.join(work, 'missing.txt')],
                                 feed_with_unreadable)
if not re.search(rb'\r +\rzelvan-cli: [^\r\n]*missing.txt: ', got):
    failures.append('a message did not clear the progress line: %r' % got[-300:])

for failure in failures:
    print('FAIL: ' + failure, file=sys.stderr)
print('progress on a terminal: ' + ('%d failure(s)' % len(failures) if failures else 'all passed'))
sys.exit(1 if failures else 0)
