/*
 * Creates the rack, shares the database with it and passes refresh requests on to the
 * user-interface database.
 */
#include "rack/databases/SoundDatabase.h"

#include "rack/databases/UIDatabase.h"
#include "rack/model/Rack.h"

namespace MV::TAV::DB {

SoundDatabase::SoundDatabase()
    : rack(std::make_unique<Rack>()) {}

SoundDatabase::~SoundDatabase() = default;

void SoundDatabase::OnDatabaseSet() {
    ShareDatabaseWith(*rack);
}

void SoundDatabase::SetModified() {
    // The exchange returns the old value, so of several threads marking at once only one requests
    // the refresh.
    if (!modified.exchange(true, std::memory_order_acq_rel)) RefreshUserInterface();
}

void SoundDatabase::RefreshUserInterface() {
    if (Database* db = GetDatabase())
        if (UIDatabase* ui = db->GetUIDatabase()) ui->RefreshUserInterface();
}

} // namespace MV::TAV::DB
