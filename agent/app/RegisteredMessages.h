#pragma once

// The registered window messages of the whole system, by name, and their numbers in this
// process (registered when the agent loads).

#include "platform/messages/Types.h"

#include <QString>

#include <array>

namespace App::Messages {

inline constexpr char kActionComplete[] = "266642C2AC314F8784C113A748C1783F";
inline constexpr char kProgressLayout[] = "FAB29392B5724E349D3F55107FA82E39";
inline constexpr char kSheetRefresh[] = "560849CF53FA4215BF2BB87F736B3F66";
inline constexpr char kEmptyPage[] = "62CD072C01484705A00876521F148CC1";
inline constexpr char kApplyPresetLevel[] = "9033ABCFDCB14784BD308ED3649E9519";
inline constexpr char kRemoveTrayIcon[] = "F757128AF4318B487EAEA09920393A6B";
inline constexpr char kActivateAgent[] = "507A022C11274B35BA6092269D89A0EF";
inline constexpr char kThreadExit[] = "UM_THREADEXIT";
inline constexpr char kDownloadStatus[] = "0D33C1A0887F42F982F2B6283F58B867";

inline constexpr std::array<const char*, 9> kAll = { kActionComplete, kProgressLayout, kSheetRefresh, kEmptyPage,
    kApplyPresetLevel, kRemoveTrayIcon, kActivateAgent, kThreadExit, kDownloadStatus };

// Registers every message of the table (once per process; later calls do nothing).
void RegisterAll();
// The number of a message of the table in this process (registering it when needed).
Platform::UINT Number(const char* name);

} // namespace App::Messages
