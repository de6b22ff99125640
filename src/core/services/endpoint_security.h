#pragma once

#include <QString>

// How the server password travels to an endpoint. A range server on the local network may well
// speak plain http; an address beyond it should not get the password in clear without the user
// having said so once (the consent is kept per endpoint by the application state).
namespace EndpointSecurity {

// Whether requests to the endpoint go unencrypted (an http address).
bool isUnencrypted(const QString &endpoint);

// Whether the endpoint's host is this machine or the local network: a loopback, private
// (10/8, 172.16/12, 192.168/16, fc00::/7), link-local (169.254/16, fe80::/10) or shared (100.64/10)
// address, "localhost" and names ending in ".localhost", ".local" or ".home.arpa". Any other name
// may resolve anywhere and does not count.
bool isLocal(const QString &endpoint);

// Whether sending the password there needs the user's consent first: unencrypted and not local.
bool needsConsent(const QString &endpoint);

} // namespace EndpointSecurity
