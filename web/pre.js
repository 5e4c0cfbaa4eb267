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
  addRunDependency('records');
  FS.syncfs(true, function (err) {
    if (err) console.warn('gemtap: stored records could not be read (' + err + ')');
    removeRunDependency('records');
  });
});

// A hidden tab stops the sound at once (the game itself pauses through the window events
// the tab sends, as on a phone sent to the background) and it comes back with the tab.
if (typeof document !== 'undefined') {
  document.addEventListener('visibilitychange', function () {
    var audio = Module['SDL2'] && Module['SDL2'].audioContext;
    if (!audio) return;
    if (document.visibilityState === 'hidden') audio.suspend();
    else audio.resume();
  });
}
