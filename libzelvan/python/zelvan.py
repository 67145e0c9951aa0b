"""The Zelvan Ringtone Player's reader, checker, repairs, renderer and converters for Python, over
libzelvan (zelvan.h) through ctypes. Texts and bytes in, Python values out; every block the library
hands back is freed here.

    import zelvan
    notes, findings = zelvan.read("Tune:d=4,o=5:c6.,e")
"""
import ctypes
import ctypes.util
import os
from typing import List, NamedTuple, Optional, Tuple

__all__ = ["Note", "Finding", "ZelvanError", "version", "read", "check_for", "fix", "render", "convert"]


class Note(NamedTuple):
    duration: int      # the denominator of a whole note
    pitch: int         # semitones above C; 12 is the pause
    octave_shift: int  # octaves below octave 7
    dotted: bool


class Finding(NamedTuple):
    start: int  # bytes of the text: [start, end)
    end: int
    reason: str  # the reason's stable name, as zelvan-cli --ignore takes it
    message: str
    effect: Optional[str]  # a player's finding: what the player does


class ZelvanError(Exception):
    """A call that failed, with the library's code."""


class _Note(ctypes.Structure):
    _fields_ = [("duration", ctypes.c_int32), ("pitch", ctypes.c_int32), ("octave_shift", ctypes.c_int32),
                ("dotted", ctypes.c_int32)]


class _Finding(ctypes.Structure):
    _fields_ = [("start", ctypes.c_int32), ("end", ctypes.c_int32), ("reason", ctypes.c_char_p),
                ("message", ctypes.c_char_p), ("effect", ctypes.c_char_p)]


def _load():
    # ZELVAN_LIBRARY names the library to load (a build's); else the system's, as the dynamic
    # linker finds it.
    name = os.environ.get("ZELVAN_LIBRARY") or ctypes.util.find_library("zelvan") or "libzelvan.so.1"
    library = ctypes.CDLL(name)
    size = ctypes.POINTER(ctypes.c_size_t)
    library.zelvan_version.restype = ctypes.c_char_p
    library.zelvan_free.argtypes = [ctypes.c_void_p]
    library.zelvan_read.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.POINTER(ctypes.POINTER(_Note)), size,
                                    ctypes.POINTER(ctypes.POINTER(_Finding)), size]
    library.zelvan_check_for.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_size_t,
                                         ctypes.POINTER(ctypes.POINTER(_Finding)), size]
    library.zelvan_fix.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_int, ctypes.POINTER(ctypes.c_void_p),
                                   size, ctypes.POINTER(ctypes.c_int)]
    library.zelvan_render.argtypes = [ctypes.POINTER(_Note), ctypes.c_size_t, ctypes.c_int,
                                      ctypes.POINTER(ctypes.c_void_p), size]
    library.zelvan_convert.argtypes = [ctypes.c_char_p, ctypes.c_size_t, ctypes.c_char_p, ctypes.c_char_p,
                                       ctypes.POINTER(ctypes.c_void_p), size]
    return library


_library = _load()
_MESSAGES = {-1: "no memory", -2: "a bad argument", -3: "unreadable", -4: "too long"}


def _check(code: int) -> None:
    if code != 0:
        raise ZelvanError("%s (%d)" % (_MESSAGES.get(code, "failed"), code))


def _bytes(text) -> bytes:
    return text.encode("utf-8") if isinstance(text, str) else bytes(text)


def _findings(block, count) -> List[Finding]:
    try:
        return [Finding(block[i].start, block[i].end, block[i].reason.decode(), block[i].message.decode(),
                        block[i].effect.decode() if block[i].effect else None) for i in range(count.value)]
    finally:
        _library.zelvan_free(block)


def _taken(block: ctypes.c_void_p, length: ctypes.c_size_t) -> bytes:
    try:
        return ctypes.string_at(block, length.value) if length.value else b""
    finally:
        _library.zelvan_free(block)


def version() -> str:
    return _library.zelvan_version().decode()


def read(text) -> Tuple[List[Note], List[Finding]]:
    """The notes of a text as the dialog reads it, and every span it skips."""
    data = _bytes(text)
    notes, note_count = ctypes.POINTER(_Note)(), ctypes.c_size_t()
    findings, finding_count = ctypes.POINTER(_Finding)(), ctypes.c_size_t()
    _check(_library.zelvan_read(data, len(data), ctypes.byref(notes), ctypes.byref(note_count), ctypes.byref(findings),
                                ctypes.byref(finding_count)))
    try:
        read_notes = [Note(notes[i].duration, notes[i].pitch, notes[i].octave_shift, bool(notes[i].dotted))
                      for i in range(note_count.value)]
    finally:
        _library.zelvan_free(notes)
    return read_notes, _findings(findings, finding_count)


def check_for(player: str, text) -> List[Finding]:
    """What a firmware player ("esphome", "flipper", ...) would not read as meant."""
    data = _bytes(text)
    findings, count = ctypes.POINTER(_Finding)(), ctypes.c_size_t()
    _check(_library.zelvan_check_for(player.encode(), data, len(data), ctypes.byref(findings), ctypes.byref(count)))
    return _findings(findings, count)


def fix(text, lines: bool = False) -> Tuple[bytes, int]:
    """The text with the repairs that have one meaning, and how many were made."""
    data = _bytes(text)
    block, length, made = ctypes.c_void_p(), ctypes.c_size_t(), ctypes.c_int()
    _check(_library.zelvan_fix(data, len(data), int(lines), ctypes.byref(block), ctypes.byref(length), ctypes.byref(made)))
    return _taken(block, length), made.value


def render(notes: List[Note], bpm: int = 125) -> bytes:
    """The notes as the dialog plays them: unsigned 8-bit mono samples at 22050 a second."""
    array = (_Note * len(notes))(*[_Note(n.duration, n.pitch, n.octave_shift, int(n.dotted)) for n in notes])
    block, length = ctypes.c_void_p(), ctypes.c_size_t()
    _check(_library.zelvan_render(array, len(notes), bpm, ctypes.byref(block), ctypes.byref(length)))
    return _taken(block, length)


def convert(data, to: str, name: Optional[str] = None) -> bytes:
    """Bytes of any format that is read, as the format named to ("rtx", "midi", "wav", ...)."""
    source = _bytes(data)
    block, length = ctypes.c_void_p(), ctypes.c_size_t()
    _check(_library.zelvan_convert(source, len(source), name.encode() if name else None, to.encode(),
                                   ctypes.byref(block), ctypes.byref(length)))
    return _taken(block, length)
