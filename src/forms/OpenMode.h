#pragma once

// How the window host shows a window that a menu entry or another window opens.
enum class OpenMode {
    SharedChild,  // the one instance, a child window; brought forward when open already
    NewChild,     // a new child window at every choice
    ModalOwned,   // a new window, modal, owned by the main window, which waits for it
    Modal,        // a new window, modal, without owner
    Owned,        // a new top-level window owned by the main window (kept above it), modeless
    Free          // a new top-level window without owner, modeless
};
