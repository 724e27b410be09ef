// Runs in the program's JavaScript before main(): the arguments from the page's URL query, and
// the documents folder as a mount of the browser's storage (IndexedDB), loaded before main()
// starts and saved back whenever the program has written (Module.zvPersistDocuments).
(function () {
  var product = Module['zvProduct'] || 'zolvane';
  // One storage per product: the mount's path names its IndexedDB database.
  var documents = '/persistent/' + product;
  var args = ['--resources', '/resources', '--documents', documents];
  // "?--test-build&--seed&7": one argument per item, later ones win over these defaults.
  var query = (typeof location !== 'undefined' && location.search) ? location.search.substring(1) : '';
  query.split('&').forEach(function (item) {
    if (item) args.push(decodeURIComponent(item.replace(/\+/g, ' ')));
  });
  // A driver script from the page's server: "--script&url:scenarios/firstStart.txt" fetches it
  // into the program's files before main() starts.
  var scriptUrl = null;
  for (var i = 0; i + 1 < args.length; i++) {
    if (args[i] === '--script' && args[i + 1].indexOf('url:') === 0) {
      scriptUrl = args[i + 1].substring(4);
      args[i + 1] = '/tmp/script.txt';
    }
  }
  Module['arguments'] = args;
  if (scriptUrl) {
    Module['preRun'] = [].concat(Module['preRun'] || [], function () {
      addRunDependency('zv-script');
      fetch(scriptUrl).then(function (r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        return r.text();
      }).then(function (text) {
        FS.writeFile('/tmp/script.txt', text);
      }, function (err) {
        console.error('script ' + scriptUrl + ': ' + err);
      }).then(function () { removeRunDependency('zv-script'); });
    });
  }
  // Set once main() has returned (a headless run whose script ended).
  Module['postRun'] = [].concat(Module['postRun'] || [], function () { Module['zvMainReturned'] = true; });

  // Paths of the resource tree packed once and found under two names (web/stage_resources.py).
  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    (Module['zvResourceLinks'] || []).forEach(function (pair) {
      FS.mkdirTree(pair[0].substring(0, pair[0].lastIndexOf('/')));
      FS.symlink(pair[1], pair[0]);
    });
  });

  // Files the page adds while the program runs (web/page.html): until they are in the tree,
  // Module.zvResourcesPending is true (the page sets it before this script runs) and what
  // shows them waits (engine::browser::resourcesComplete).
  Module['zvAddResources'] = function (bytes, files) {
    files.forEach(function (f) {
      var slash = f[0].lastIndexOf('/');
      FS.mkdirTree(f[0].substring(0, slash));
      FS.createDataFile(f[0].substring(0, slash), f[0].substring(slash + 1), bytes.subarray(f[1], f[2]), true, false, true);
    });
    Module['zvResourcesPending'] = false;
  };

  var loaded = false, saving = false, again = false, saves = 0;
  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    FS.mkdirTree(documents);
    FS.mount(IDBFS, {}, documents);
    addRunDependency('zv-documents');
    FS.syncfs(true, function (err) {
      if (err) console.error('documents: cannot load the saved data: ' + err);
      loaded = true;
      removeRunDependency('zv-documents');
    });
  });

  // One copy at a time; writes that come while one runs are copied by one more after it.
  function persist() {
    if (!loaded) return;
    if (saving) { again = true; return; }
    saving = true;
    FS.syncfs(false, function (err) {
      if (err) console.error('documents: cannot save: ' + err);
      saves++;
      saving = false;
      if (again) { again = false; persist(); }
    });
  }
  Module['zvPersistDocuments'] = persist;
  // True when every write so far has reached the browser's storage (for tests and the page).
  Module['zvDocumentsSaved'] = function () { return loaded && !saving && !again; };
  Module['zvDocumentsSaves'] = function () { return saves; };
})();
