#pragma once

#include <QString>

// Secrets: in the desktop's keyring where one runs, otherwise in a file that only the owner can read.
namespace pelio::SecretStore {

// Empty when there is none.
QString value(const QString& key);
bool setValue(const QString& key, const QString& secret);
void remove(const QString& key);

} // namespace pelio::SecretStore
