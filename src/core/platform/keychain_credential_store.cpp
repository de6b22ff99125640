#include "keychain_credential_store.h"
