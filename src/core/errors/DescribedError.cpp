/*
 * Turns any captured exception into the sentence the user sees by rethrowing it and catching the
 * most specific type first.
 */
#include "errors/DescribedError.h"

QString DescribedError::describe(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DescribedError &described) {
        return described.description();
    } catch (const std::exception &other) {
        return QString::fromLocal8Bit(other.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
