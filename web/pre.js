// Runs in the program's JavaScript before main(): the arguments from the page's URL query, and
// the documents folder as a mount of the browser's storage (IndexedDB), loaded before main()
// starts and saved back whenever the program has written (Module.zvPersistDocuments).
(function () {
  performance.mark('zv-program');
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

  // Loaded once this tab is the product's one writer: from what the page has read of the
  // database already (Module.zvDocuments: the database and its entries, web/page.html), the way
  // the mount itself loads them (parents first, each with its mode and time), or else by the
  // mount itself.
  var loaded = false, saving = false, again = false, saves = 0;
  Module['preRun'] = [].concat(Module['preRun'] || [], function () {
    FS.mkdirTree(documents);
    FS.mount(IDBFS, {}, documents);
    addRunDependency('zv-documents');
    function ready(err) {
      if (err) console.error('documents: cannot load the saved data: ' + err);
      loaded = true;
      performance.mark('zv-documents');
      removeRunDependency('zv-documents');
    }
    (Module['zvDocuments'] || function (f) { f(null, null); })(function (db, entries) {
      if (db && !IDBFS.dbs[documents]) IDBFS.dbs[documents] = db;
      if (entries) {
        try {
          entries.filter(function (e) { return e[0].indexOf(documents + '/') === 0; })
            .sort(function (a, b) { return a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0; })
            .forEach(function (e) {
              IDBFS.storeLocalEntry(e[0], e[1], function (err) { if (err) throw err; });
            });
          ready(null);
          return;
        } catch (err) {
          console.warn('documents: read again after ' + err);
        }
      }
      FS.syncfs(true, ready);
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
  // True once the documents were loaded (never in a tab waiting for another one).
  Module['zvDocumentsLoaded'] = function () { return loaded; };
})();
