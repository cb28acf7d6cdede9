#include "game/flow/installOpeners.h"

#include "game/formats/webRequest.h"
#include "game/host/javaInvoke.h"
#include "game/menus/menuOpeners.h"
#include "game/promo/promoOpeners.h"
#include "game/tablescreen/tableOpeners.h"

namespace flow {

void installAll() {
    installTableOpeners();
    installMenuOpeners();
    installPromoOpeners();
    installedTransport::install(javaInvoke::transport());
}

bool allInstalled() {
    return tableOpeners::installed::present() && menuOpeners::installed::present() &&
           promoOpeners::installed::present() && installedTransport::present();
}

}  // namespace flow
