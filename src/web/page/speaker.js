// The speaker: the program's tones through WebAudio.
"use strict";

const PageSpeaker = {
  audio: null,
  gain: null,
  toneEnd: 0,             // performance.now() when the last queued tone ends
  audioEnd: 0,            // the same on the audio clock
  idleTimer: 0,
  tones: [],              // the most recent tones: hertz, seconds, when asked, when due
  toneCount: 0,           // tones asked for, in all runs

  // ---- the speaker -------------------------------------------------------
  // Sound starts with the first key or click (browsers allow it only after
  // a gesture); until then the tones keep their timing silently.
  startAudio() {
    this.gestured = true;
    if (this.audioOpened) {
      this.openAudio();  // again: a few milliseconds
    } else {
      // The first audio device of a page takes the browser some 50 ms to
      // open: opened once this key has reached the screen (after the next
      // frame), it leaves the key's own click silent instead of late.
      requestAnimationFrame(() => setTimeout(() => { this.audioOpened = true; this.openAudio(); }, 0));
    }
  },

  openAudio() {
    if (this.audio || !this.audioOpened || typeof AudioContext === "undefined") return;
    try {
      this.audio = new AudioContext();
      this.gain = new GainNode(this.audio, { gain: 0.08 });
      this.gain.connect(this.audio.destination);
      this.audioEnd = 0;
    } catch (err) {
      this.audio = null;
    }
    if (this.waiter || this.endWaiter) this.idleAudio();  // opened while waiting
  },

  // The wait until a queued tone is due (the program's tone timing).
  sleep(milliseconds) { return new Promise(resolve => setTimeout(resolve, milliseconds)); },

  // Queues a tone after the ones before it; returns the milliseconds until
  // it starts.
  tone(hertz, seconds) {
    const now = performance.now();
    const start = Math.max(now, this.toneEnd);
    this.toneEnd = start + seconds * 1000;
    this.tones.push([hertz, seconds, now, start]);
    this.toneCount++;
    if (this.tones.length > 400) this.tones.splice(0, 200);
    clearTimeout(this.idleTimer);
    this.openAudio();
    const audio = this.audio;
    if (audio && seconds > 0 && hertz > 0) {
      // Tones that follow each other follow each other on the audio clock
      // to the sample; a new run of tones starts a little ahead of now.
      const ahead = audio.currentTime + 0.01 + (start - now) / 1000;
      const at = this.audioEnd > audio.currentTime && start > now ? this.audioEnd : ahead;
      const osc = new OscillatorNode(audio, { type: "square", frequency: Math.min(hertz, audio.sampleRate / 2) });
      osc.connect(this.gain);
      osc.start(at);
      osc.stop(at + seconds);
      this.audioEnd = at + seconds;
    }
    return start - now;
  },

  // While the program waits for a key the audio device is closed once the
  // last tone has sounded (even a suspended one keeps the browser busy);
  // the next key or tone opens it again, in a few milliseconds.
  idleAudio() {
    if (!this.audio) return;
    clearTimeout(this.idleTimer);
    const left = Math.max(0, this.toneEnd - performance.now()) + 500;
    this.idleTimer = setTimeout(() => {
      if (!this.audio || !(this.waiter || this.endWaiter)) return;
      this.audio.close();
      this.audio = null;
    }, left);
  },
};
