// The page: the ringtone box with what the reader skips marked in it, Play and Stop through Web
// Audio, Fix, and the three exports as downloads. The module comes with the page (ModuleBytes).
import { DefaultTempo, IsTempo, LoadZelvan, MaximumTempo, MinimumTempo, SampleRate, TempoList } from './zelvan.js';

const box = document.getElementById('ringtone');
const marks = document.getElementById('marks');
const atCursor = document.getElementById('at-cursor');
const tempo = document.getElementById('tempo');
const playButton = document.getElementById('play');
const stopButton = document.getElementById('stop');
const fixButton = document.getElementById('fix');
const status = document.getElementById('status');
const summary = document.getElementById('summary');
const findingList = document.getElementById('findings');

const exports = [
  { button: 'export-rtx', extension: '.rtx', type: 'text/plain', make: (reading, bpm) => reading.rtxText(bpm) },
  { button: 'export-txt', extension: '.txt', type: 'text/plain', make: (reading, bpm) => reading.composerText(bpm) },
  { button: 'export-wav', extension: '.wav', type: 'audio/wav', make: (reading, bpm) => reading.wavFile(bpm) },
];

const NoData = 'There are no data for export. Check up the ringtone text.';
const NoNotes = 'There are no notes to play. Check up the ringtone text.';
const NoMemory = 'The ringtone is too long: there is not enough memory for its sound.';
const NoSound = 'This browser gives the page no sound output.';
const BadTempo = `The tempo is a whole number from ${MinimumTempo} to ${MaximumTempo}.`;

let zelvan = null;
// One context for the page, made before the first Play: making the first one costs the browser
// tens of milliseconds. It runs at the device's own rate; a buffer at 22050 Hz is played at it.
let audio = null;
try {
  audio = new AudioContext({ latencyHint: 'interactive' });
} catch {
  // Then there is nothing to play on; the exports still work.
}
let playing = null; // the source node while a sound plays
let shown = []; // the findings of the text as shown, in characters of the box
let textTempo = null; // the text's own b= setting, which the player skips

for (const bpm of TempoList) {
  const option = document.createElement('option');
  option.value = String(bpm);
  document.getElementById('tempos').append(option);
}
tempo.value = String(DefaultTempo);

function say(text) {
  status.textContent = text;
}

// The tempo in the box, or null (then the box says so).
function chosenTempo() {
  const text = tempo.value.trim();
  const bpm = /^\d+$/.test(text) ? Number(text) : NaN;
  const valid = IsTempo(bpm);
  tempo.setAttribute('aria-invalid', String(!valid));
  if (!valid) say(BadTempo);
  return valid ? bpm : null;
}

// For each byte of the text's UTF-8, the index of the character (UTF-16 unit) it belongs to.
function characterIndexes(text, byteLength) {
  const indexes = new Uint32Array(byteLength + 1);
  let byte = 0;
  for (let i = 0; i < text.length; i++) {
    const code = text.codePointAt(i);
    const width = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    for (let k = 0; k < width; k++) indexes[byte++] = i;
    if (code >= 0x10000) i++;
  }
  indexes[byte] = text.length;
  return indexes;
}

function lineAndColumn(text, index) {
  const before = text.slice(0, index);
  const line = before.split('\n').length;
  return { line, column: index - before.lastIndexOf('\n') };
}

function minutesAndSeconds(samples) {
  const seconds = samples / SampleRate;
  return `${Math.floor(seconds / 60)}:${(seconds % 60).toFixed(1).padStart(4, '0')}`;
}

// Reads the box afresh, as every command of the dialog does, and shows what was skipped.
// The latest reading and its text: a command on a text already shown needs no second reading.
let latest = { text: null, reading: null };

function readBox() {
  if (!zelvan) return null;
  const text = box.value;
  if (latest.text === text) return latest.reading;
  const reading = zelvan.read(text);
  if (!reading) {
    latest = { text: null, reading: null };
    say(NoMemory);
    return null;
  }
  latest = { text, reading };
  const indexes = characterIndexes(text, reading.bytes.length);
  // The b= setting is no fault of the text: the summary names it instead, as check does.
  shown = reading.findings
    .filter((finding) => !finding.tempoSetting)
    .map((finding) => ({
      start: indexes[finding.start],
      end: indexes[finding.end],
      reason: finding.reasonText,
      repairable: finding.repairable,
    }));
  const tempoSetting = reading.findings.find((finding) => finding.tempoSetting);
  textTempo = tempoSetting ? text.slice(indexes[tempoSetting.start], indexes[tempoSetting.end]) : null;
  showMarks(text);
  showFindings(text, reading);
  return reading;
}

function showMarks(text) {
  const parts = [];
  let at = 0;
  for (const finding of shown) {
    parts.push(document.createTextNode(text.slice(at, finding.start)));
    const mark = document.createElement('mark');
    mark.textContent = text.slice(finding.start, finding.end);
    parts.push(mark);
    at = finding.end;
  }
  // A last line break needs something after it to take up its line, as in the box.
  parts.push(document.createTextNode(text.slice(at) + '\u200b'));
  marks.replaceChildren(...parts);
  showAtCursor();
}

function showFindings(text, reading) {
  const notation = text.length === 0 ? 'Empty' : reading.rtttl ? 'RTTTL notation' : 'Composer notation';
  const bpm = IsTempo(Number(tempo.value)) ? Number(tempo.value) : null;
  let length = '';
  if (bpm !== null && reading.noteCount > 0) {
    length = `, ${minutesAndSeconds(reading.sampleCount(bpm))} at ${bpm} beats a minute`;
  }
  const skipped = shown.length === 0 ? 'nothing skipped' : `${shown.length} ${shown.length === 1 ? 'part' : 'parts'} skipped`;
  const setting = textTempo ? ` The text's ${textTempo} is not read: the tempo is the one chosen here.` : '';
  summary.textContent = `${notation}: ${reading.noteCount} ${reading.noteCount === 1 ? 'note' : 'notes'}${length}, ${skipped}.${setting}`;
  const items = shown.map((finding) => {
    const { line, column } = lineAndColumn(text, finding.start);
    const item = document.createElement('li');
    const link = document.createElement('button');
    link.type = 'button';
    link.className = 'finding';
    const skippedText = document.createElement('code');
    skippedText.textContent = text.slice(finding.start, finding.end);
    link.append(`Line ${line}, column ${column}: `, skippedText, `: ${finding.reason}${finding.repairable ? ' (Fix repairs it)' : ''}`);
    link.addEventListener('click', () => {
      box.focus();
      box.setSelectionRange(finding.start, finding.end);
      showAtCursor();
    });
    item.append(link);
    return item;
  });
  findingList.replaceChildren(...items);
}

// The reason of the skipped part at the cursor, said below the box.
function showAtCursor() {
  const at = box.selectionStart;
  const finding = shown.find((f) => at >= f.start && at <= f.end && f.end > f.start);
  atCursor.textContent = finding ? `At the cursor, skipped: ${finding.reason}` : '';
}

// The box grows with its text, so that the marks behind it line up without a scroll bar.
function fitBox() {
  box.style.height = 'auto';
  box.style.height = `${box.scrollHeight + box.offsetHeight - box.clientHeight}px`;
}

function refresh() {
  fitBox();
  readBox();
}

// The sound in a buffer at its own rate, 22050 Hz, or null when memory ran out.
function soundBuffer(context, reading, bpm) {
  try {
    const buffer = context.createBuffer(1, reading.sampleCount(bpm), SampleRate);
    return reading.soundInto(bpm, buffer.getChannelData(0)) ? buffer : null;
  } catch {
    return null; // a buffer the browser cannot hold
  }
}

function showPlaying(on) {
  playButton.disabled = on;
  stopButton.disabled = !on;
}

// What Play and the exports start from: the tempo and the notes of the box, or null when there
// are none (then the page says why, noNotes when the text has none).
function commandStart(noNotes) {
  const bpm = chosenTempo();
  const reading = bpm === null ? null : readBox();
  if (reading && reading.noteCount === 0) say(noNotes);
  return reading && reading.noteCount > 0 ? { bpm, reading } : null;
}

function play() {
  if (playing) return;
  const start = commandStart(NoNotes);
  if (!start) return;
  const { bpm, reading } = start;
  if (!audio) {
    say(NoSound);
    return;
  }
  const buffer = soundBuffer(audio, reading, bpm);
  if (!buffer) {
    say(NoMemory);
    return;
  }
  // The browser lets the context run once the page has had a click or a key, as now.
  if (audio.state !== 'running') audio.resume();
  const source = audio.createBufferSource();
  source.buffer = buffer;
  source.connect(audio.destination);
  source.addEventListener('ended', () => {
    if (playing !== source) return;
    playing = null;
    showPlaying(false);
  });
  playing = source;
  showPlaying(true);
  say(`Playing, ${minutesAndSeconds(buffer.length)}.`);
  source.start();
}

function stop() {
  if (!playing) return;
  const source = playing;
  playing = null;
  source.stop();
  source.disconnect();
  showPlaying(false);
  say('Stopped.');
  box.focus();
}

function download(bytes, name, type) {
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type }));
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 60_000);
}

function exportAs(kind) {
  const start = commandStart(NoData);
  if (!start) return;
  const { bpm, reading } = start;
  const bytes = kind.make(reading, bpm);
  if (!bytes) {
    say(NoMemory);
    return;
  }
  download(bytes, `ringtone${kind.extension}`, kind.type);
  say(`Exported ringtone${kind.extension} at ${bpm} beats a minute.`);
}

function fix() {
  const reading = readBox();
  if (!reading) return;
  const fixed = reading.fixedText();
  if (!fixed) {
    say(NoMemory);
    return;
  }
  const text = new TextDecoder().decode(fixed);
  if (text === box.value) {
    say('Nothing to repair.');
    return;
  }
  const before = shown.length;
  // Through the editing commands, so that Undo brings the old text back.
  box.focus();
  box.select();
  if (!document.execCommand('insertText', false, text)) box.value = text;
  refresh();
  say(`Repaired. Skipped parts: ${before} before, ${shown.length} now.`);
}

box.addEventListener('input', refresh);
box.addEventListener('select', showAtCursor);
box.addEventListener('keyup', showAtCursor);
box.addEventListener('click', showAtCursor);
box.addEventListener('scroll', () => {
  marks.scrollTop = box.scrollTop;
});
tempo.addEventListener('input', () => {
  const reading = readBox();
  if (chosenTempo() !== null && reading) {
    say('');
    showFindings(box.value, reading);
  }
});
playButton.addEventListener('click', play);
stopButton.addEventListener('click', stop);
fixButton.addEventListener('click', fix);
for (const kind of exports) document.getElementById(kind.button).addEventListener('click', () => exportAs(kind));
document.addEventListener('keydown', (event) => {
  if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
    event.preventDefault();
    play();
  } else if (event.key === 'Escape' && playing) {
    event.preventDefault();
    stop();
  }
});
new ResizeObserver(fitBox).observe(box.parentElement);

LoadZelvan(ModuleBytes).then(
  (loaded) => {
    zelvan = loaded;
    refresh();
    document.body.dataset.ready = 'true';
  },
  (error) => say(`The player could not start: ${error.message}`),
);
