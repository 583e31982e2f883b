/*
 * Finds the game's data addresses by reading its code section out of the running process and
 * searching it for the address patterns. ReadGameCode follows the DOS and PE headers to the code.
 * findaddresses runs the searches and passes their captures to DeriveAddresses, and AddressesValid
 * decides whether the user is warned.
 */
#include "gamelink/discovery.h"

#include "common/bytes.h"
#include "gamelink/game_access.h"
#include "gamelink/pattern.h"

namespace rw {
namespace {

// GameImageBase + offset, or nullopt when that leaves the 32-bit address space.
std::optional<std::uint32_t> ImageAddress(std::uint32_t offset) {
  // The sum is widened to 64 bits so an offset near 4 GiB is caught instead of wrapping: 0x400000
  // + 0xFFD00000 is 0x100100000, which gives nullopt.
  const std::uint64_t at = std::uint64_t{GameImageBase} + offset;
  if (at > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(at);
}

}  // namespace

int ReadGameCode(IGameLink& link, ReadBuffer& code) {
  code.clear();
  auto process = OpenGameProcess(link);
  if (!process) return 0;

  std::string dos;
  if (ReadInto(*process, GameImageBase, kDosHeaderSize, dos) < kDosHeaderSize) return 0;
  // The dereference holds because dos is 64 bytes long after the check above, and e_lfanew lies at
  // offset 60.
  const auto lfanew = ByteReader(AsBytes(dos)).U32LeAt(kDosLfanewOffset);
  const auto peAt = ImageAddress(*lfanew);
  if (!peAt) return 0;

  std::string pe;
  if (ReadInto(*process, *peAt, kPeHeadersSize, pe) < kPeHeadersSize) return 0;
  const ByteReader headers(AsBytes(pe));
  const std::uint32_t sizeOfCode = *headers.U32LeAt(kSizeOfCodeOffset);
  const std::uint32_t baseOfCode = *headers.U32LeAt(kBaseOfCodeOffset);
  const auto codeAt = ImageAddress(baseOfCode);
  if (sizeOfCode > kMaxCodeSize || !codeAt) return 0;

  ReadInto(*process, *codeAt, sizeOfCode, code);
  // A short read still leaves code at sizeOfCode bytes, zero past what was read, so this returns
  // the planned size rather than the count actually read.
  return static_cast<int>(code.size());
}

DataAddresses DeriveAddresses(const std::array<std::uint32_t, kAddressPatternCount>& captured) {
  auto at = [&](AddressPatternId id) { return captured[static_cast<std::size_t>(id)]; };
  DataAddresses a;
  a.RulesWordAddress = at(AddressPatternId::RulesWord);
  a.EventListAddress = at(AddressPatternId::EventList);
  a.InGameFlagAddress = at(AddressPatternId::InGameFlag);
  a.TeamBlockAddress = at(AddressPatternId::TeamBlock);
  a.PlayerStatsAddress = at(AddressPatternId::PlayerStats);
  a.PeriodAddress = at(AddressPatternId::Period);
  a.AuxByteAddress = at(AddressPatternId::AuxByte);
  a.TeamStatsAddress = at(AddressPatternId::TeamStats);
  // Unsigned arithmetic wraps like the game's own 32-bit address arithmetic.
  a.RulesBlockAddress = a.RulesWordAddress - kRulesBlockBack;
  a.AuxByte2Address = a.AuxByteAddress + 1;
  for (std::size_t team = 0; team < 2; ++team) {
    // The away team's base lies one stride past home: with TeamStatsAddress 0x1000 and a stride of
    // 92, away starts at 0x105C.
    const std::uint32_t base = a.TeamStatsAddress + static_cast<std::uint32_t>(team) * kTeamStatsStride;
    for (std::size_t f = 0; f < kTeamStatFieldCount; ++f)
      a.TeamStatFields[team][f] = base + static_cast<std::uint32_t>(kTeamStatOffsets[f]);
  }
  return a;
}

bool AddressesValid(const DataAddresses& a) {
  for (std::uint32_t v :
       {a.RulesWordAddress, a.RulesBlockAddress, a.EventListAddress, a.InGameFlagAddress, a.TeamBlockAddress,
        a.PlayerStatsAddress, a.PeriodAddress, a.AuxByteAddress, a.TeamStatsAddress}) {
    // The signed cast refuses zero and any address at or above 0x80000000.
    if (static_cast<std::int32_t>(v) <= 0) return false;
  }
  return true;
}

void findaddresses(IGameLink& link, IUi& ui, DataAddresses& addresses) {
  ReadBuffer code;
  findaddresses(link, ui, addresses, code);
}

void findaddresses(IGameLink& link, IUi& ui, DataAddresses& addresses, ReadBuffer& code) {
  // The count is not checked, so an empty buffer still goes through the searches, and the validity
  // test below is the only failure report.
  ReadGameCode(link, code);
  std::array<TPattern, kAddressPatternCount> found;
  FindPatterns(code.view(), kAddressPatterns, found);
  std::array<std::uint32_t, kAddressPatternCount> captured{};
  for (std::size_t i = 0; i < kAddressPatterns.size(); ++i)
    captured[i] = static_cast<std::uint32_t>(found[i].XValue);
  code.clear();
  addresses = DeriveAddresses(captured);
  if (!AddressesValid(addresses))
    ui.ShowMessage(kDiscoveryFailedText, kDiscoveryFailedCaption, MessageIcon::None);
}

}  // namespace rw
