/*
 * Wraps each non-null extension's createIconData in a resolver, in list order; each resolver keeps
 * its extension alive through the captured shared_ptr.
 */
#include "extensions/vorn_extension.h"

std::vector<IconResolver> iconResolvers(const QList<std::shared_ptr<VornExtension>> &extensions)
{
    std::vector<IconResolver> resolvers;
    resolvers.reserve(size_t(extensions.size()));
    for (const auto &extension : extensions)
        if (extension)
            resolvers.push_back([extension](qint64 code) { return extension->createIconData(code); });
    return resolvers;
}
