// The exports: one per entry of the table, each under its exact name and
// with its exact parameters. Nothing escapes an export: a failure inside
// is noted and answered with the entry's failing (or neutral) result.
#include <exception>
#include <string>

#include "ComBase.h"
#include "PcbApiEntries.h"

namespace qelpcb::api {

void NoteEntryFailure(const char* entry) noexcept {
    try {
        std::string why = entry;
        try {
            throw;
        } catch (const std::exception& e) {
            why += ": ";
            why += e.what();
        } catch (...) {
            why += ": unexpected failure";
        }
        if (PcbStore::Running()) Store().NoteFailure(why);
    } catch (...) {
    }
}

namespace {

template <class R>
R Failed(const char* entry, R neutral) {
    NoteEntryFailure(entry);
    // A status entry that failed says so; the others answer their neutral value.
    if constexpr (std::is_same_v<R, int32_t>) return neutral == 0 ? 1 : neutral;
    return neutral;
}

}  // namespace
}  // namespace qelpcb::api

#define QELPCB_DEFINE_EXPORT(PREFIX, NAME, RESULT, NEUTRAL, WRAP, PARAMS, ARGS)         \
    QUORIN_EXPORT RESULT PREFIX##NAME PARAMS {                                            \
        try {                                                                             \
            return static_cast<RESULT>(qelpcb::api::Entry<PcbSlot_##NAME>::Run ARGS);     \
        } catch (...) {                                                                   \
            return static_cast<RESULT>(qelpcb::api::Failed<QELPCB_RESULT_##WRAP(RESULT)>( \
                #PREFIX #NAME, QELPCB_NEUTRAL_##WRAP(RESULT, NEUTRAL)));                  \
        }                                                                                 \
    }

// void entries have nothing to answer; the generic ones answer 0.
#define QELPCB_RESULT_AUTO(RESULT) QELPCB_RESULT_OF(RESULT)
#define QELPCB_RESULT_OWN(RESULT) QELPCB_RESULT_OF(RESULT)
#define QELPCB_RESULT_NONE(RESULT) QELPCB_RESULT_OF(RESULT)
#define QELPCB_RESULT_OF(RESULT) qelpcb::api::NonVoid<RESULT>
#define QELPCB_NEUTRAL_AUTO(RESULT, NEUTRAL) qelpcb::api::Neutral<RESULT>([] { return NEUTRAL; })
#define QELPCB_NEUTRAL_OWN(RESULT, NEUTRAL) QELPCB_NEUTRAL_AUTO(RESULT, NEUTRAL)
#define QELPCB_NEUTRAL_NONE(RESULT, NEUTRAL) QELPCB_NEUTRAL_AUTO(RESULT, NEUTRAL)

namespace qelpcb::api {
// void results travel as a dummy int inside the failure path.
template <class R>
using NonVoid = std::conditional_t<std::is_void_v<R>, int, R>;
template <class R, class F>
NonVoid<R> Neutral(F f) {
    if constexpr (std::is_void_v<R>)
        return 0;
    else
        return f();
}
}  // namespace qelpcb::api

PCBAPI_ENTRIES(QELPCB_DEFINE_EXPORT)

#undef QELPCB_DEFINE_EXPORT
