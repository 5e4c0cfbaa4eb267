// The page's side of the program, run before it starts: what it is told, where its records
// live, and the sound while the tab is hidden.

// The program's options: where the preloaded files are, then any the page's address adds
// (index.html?seed=7&scene=Game gives --seed 7 --scene Game; ?mute gives --mute).
Module['arguments'] = ['--assets', '/assets'];
if (typeof location !== 'undefined') {
  new URLSearchParams(location.search).forEach(function (value, key) {
    Module['arguments'].push('--' + key);
    if (value !== '') Module['arguments'].push(value);
  });
}

// The records folder lives in the browser's IndexedDB: filled from it before the program
// starts, copied back after each save (one copy at a time; a save made during a copy is
// copied when it ends).
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  FS.mkdir('/records');
  var stored = typeof indexedDB !== 'undefined';
  if (stored) {
    try {
      FS.mount(IDBFS, {}, '/records');
    } catch (e) {
      stored = false;
    }
  }
  if (!stored) {
    console.warn('gemtap: this browser keeps no storage here; records last for this visit only');
    return;
  }
  var copying = false, again = false;
  Module['gemtapPersist'] = function persist() {
    if (copying) {
      again = true;
      return;
    }
    copying = true;
    FS.syncfs(false, function (err) {
      copying = false;
      if (err) console.warn('gemtap: records could not be stored in the browser (' + err + ')');
      if (Module['onRecordsStored']) Module['onRecordsStored'](!err);
      if (again) {
        again = false;
        persist();
      }
    });
  };
  // Whether a copy is running or waiting (the page's tests wait for the records to land).
  Module['gemtapStoring'] = function () {
    return copying || again;
  };
  addRunDependency('records');
  FS.syncfs(true, function (err) {
    if (err) console.warn('gemtap: stored records could not be read (' + err + ')');
    removeRunDependency('records');
  });
});

// Browsers let sound start only from a touch, a click or a key. SDL resumes its sound on
// the first touchstart, which some browsers do not count; and SDL makes a new audio
// context each time the sound comes back after a quiet spell. So every touch end, click
// or key press resumes the sound if it is held.
if (typeof document !== 'undefined') {
  ['touchend', 'pointerup', 'click', 'keydown'].forEach(function (name) {
    document.addEventListener(name, function () {
      var audio = Module['SDL2'] && Module['SDL2'].audioContext;
      if (audio && audio.state === 'suspended' && document.visibilityState !== 'hidden') audio.resume();
    }, true);
  });
}

// A hidden tab pauses a running game as its pause button would and stops the sound at
// once; the sound comes back with the tab, the game when the player closes the menu.
if (typeof document !== 'undefined') {
  document.addEventListener('visibilitychange', function () {
    var hidden = document.visibilityState === 'hidden';
    if (hidden && Module['calledRun'] && Module['_gemtap_app_hidden']) Module['_gemtap_app_hidden']();
    var audio = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!audio) return;
    if (hidden) audio.suspend();
    else audio.resume();
  });
}

// For the page's tests: a look at the running game (see src/app/browser_probe.h), e.g.
// Module.gemtapProbe('PlayButton,BestScoreValue').board.score
Module['gemtapProbe'] = function (names) {
  if (!Module['calledRun']) return null;
  return JSON.parse(Module['ccall']('gemtap_probe', 'string', ['string'], [names || '']));
};
