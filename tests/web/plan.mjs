// What each product's page shows, for the browser tests (browser_test.mjs, engines_test.mjs).

// What each product shows. Points are in content units: the tutorial's target side slot (3 on
// the pie board, 2 on the dot-grid board) and the middle piece, where the first level lays them.
export const PLAN = {
  zolvane: {
    firstScreen: 'screens\tCreating\tgameScreen\tonStartTutorial',
    // Pie mode: a tap on side slot 3 (right of the centre) takes the first piece.
    place: 'tap',
    slots: { slot: [265, 258], middle: [160, 259] },
    placed: 'gameEvent\tplacePiece',
    secondStart: 'screens\tCreating\tmainMenu\tonStart',
  },
  trevicle: {
    firstScreen: 'screens\tCreating\tgameScreen\tonStartTutorial',
    // Dot-grid mode: the piece is dragged from the middle of its 3 x 3 box to the middle of side
    // slot 2's, and a quarter cell (7 of the cells' 28) further right and down. Which piece comes
    // depends on the wall clock (the dealer's seed is drawn from the time at start, whatever
    // --seed says), and a shape two cells wide sits centred between the columns of its box:
    // moved by the boxes' offset alone, its cells would end on the borders between the slot's
    // columns, inside no cell, and the piece would go home. A quarter cell off, every shape of
    // the mode ends over free cells of the empty slot, as a finger lets go where they light up.
    place: 'drag',
    slots: { slot: [264 + 7, 258 + 7], middle: [160, 258] },
    placed: 'gameEvent\tplacePiece',
    secondStart: 'screens\tCreating\tmainMenu\tonStart',
  },
  // The flying game has no tutorial: every start opens its main menu.
  skarrow: {
    firstScreen: 'screens\tCreating\tmainMenu\tonStart',
    place: null,
    secondStart: 'screens\tCreating\tmainMenu\tonStart',
  },
};
