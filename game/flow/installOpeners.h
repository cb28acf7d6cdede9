// What the scene flow installs for the floors below it at start: the openers of the table, the
// menu and the cross-promotion, and the host bridge's transport for web requests. Each lower
// floor owns the interface it calls; nothing else fills it but a test's stand-ins.
#pragma once

namespace flow {

void installTableOpeners();
void installMenuOpeners();
void installPromoOpeners();

// All of the above and the web transport; run once at start (the application object does),
// again after a test put stand-ins in their place.
void installAll();
// True when every interface below the flow has its implementation.
bool allInstalled();

}  // namespace flow
