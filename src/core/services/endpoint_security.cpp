/*
 * Classifies a service endpoint URL. isUnencrypted checks for the plain http scheme, and isLocal
 * checks for a host name or address inside a loopback, link-local, private or shared network.
 * needsConsent is true only for an unencrypted endpoint outside such networks.
 */
#include "endpoint_security.h"

#include <QHostAddress>
#include <QUrl>
#include <utility>

namespace EndpointSecurity {

bool isUnencrypted(const QString &endpoint)
{
    return QUrl(endpoint.trimmed()).scheme() == QLatin1String("http");
}

bool isLocal(const QString &endpoint)
{
    const QString host = QUrl(endpoint.trimmed()).host().toLower();
    if (host.isEmpty())
        return false;
    for (const char *suffix : {".localhost", ".local", ".home.arpa"}) {
        if (host.endsWith(QLatin1String(suffix)))
            return true;
    }
    if (host == QLatin1String("localhost"))
        return true;
    QHostAddress address;
    // A host name that is not an address literal, such as example.org, counts as not local.
    if (!address.setAddress(host))
        return false;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bool mapped = false;
        const QHostAddress v4(address.toIPv4Address(&mapped));
        if (mapped)
            address = v4;
    }
    if (address.isLoopback() || address.isLinkLocal() || address.isUniqueLocalUnicast())
        return true;
    for (const auto &[network, bits] : {std::pair{"10.0.0.0", 8}, {"172.16.0.0", 12}, {"192.168.0.0", 16},
                                        {"100.64.0.0", 10}}) {
        if (address.isInSubnet(QHostAddress(QLatin1String(network)), bits))
            return true;
    }
    return false;
}

bool needsConsent(const QString &endpoint)
{
    return isUnencrypted(endpoint) && !isLocal(endpoint);
}

} // namespace EndpointSecurity
