// Compiled once as is (it must build), and once for each way a view might try
// to write the store's state (each must fail to compile, for its own reason).
#include "store/LauncherStore.h"

void readAndWrite(LauncherStore& store) {
    // Reading is open to everyone.
    int page = store.page();
    (void)page;
#if STORE_WRITE == 1
    store.page = 3;  // the published name is a reading, not a field
#elif STORE_WRITE == 2
    store.page_ = 3;  // the field itself is the store's own
#elif STORE_WRITE == 3
    static_cast<DragEngine::Writes&>(store).setPage(3);  // the drag engine's writes are the store's to give
#endif
}
