/*
 * Tests ProfileManager and Profile on real files: creating and deleting local profiles, loading
 * damaged or oversized ones, memory cards, machine scores and signatures. Each test gets two
 * temporary folders, one mounted as the user data root and one as player 1's card. Files are often
 * written straight to the host folder, past FILEMAN, to act as another machine or an interrupted
 * save; FlushDirCache then makes the manager see them. The rule behind many cases is that a file
 * which could not be loaded is not overwritten. Signed cases need UseSignatures first, as it
 * creates the keys.
 */
#include "core/global.h"
#include "TestSupport.h"
#include "charts/Steps.h"
#include "config/Preference.h"
#include "config/PrefsManager.h"
#include "core/RageUtil.h"
#include "crypto/CryptManager.h"
#include "files/RageFileManager.h"
#include "gamestate/GameStateServices.h"
#include "gamestate/ProfileManager.h"
#include "songs/Song.h"
#include "themes/LuaHelpers.h"
#include "themes/LuaManager.h"
#include "themes/LuaTable.h"
#include <algorithm>
#include <lua.hpp>
#include <gtest/gtest.h>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace
{
// Cards that mount at once without any hardware. Player 1's is ready and player 2's is not.
struct FakeCards: public MemoryCardAccess
{
	bool bReady[NUM_PLAYERS] = { true, false };
	void LockCards() override {}
	void UnlockCards() override {}
	bool GetCardsLocked() const override { return false; }
	bool MountCard( PlayerNumber, int ) override { return true; }
	void UnmountCard( PlayerNumber ) override {}
	bool IsCardReady( PlayerNumber pn ) const override { return bReady[pn]; }
};

// The user data folder at "/", the P1 card at "/@mc1".
struct ProfileTest: public ::testing::Test
{
	LogCapture m_Log;
	ScopedFileManager m_FileMan;
	PrefsManager m_Prefs;
	std::unique_ptr<LuaManager> m_pLua{ new LuaManager };
	TestDir m_Root, m_Card;
	FakeCards m_Cards;
	// Left empty here and filled in the constructor body, since the preferences, mounts and cards
	// must be in place before the manager is built.
	std::unique_ptr<ProfileManager> m_pMan;
	ProfileTest()
	{
		PREFSMAN = &m_Prefs;
		FILEMAN->Mount( "dir", m_Root.HostPath(), "/" );
		FILEMAN->Mount( "dir", m_Card.HostPath(), "/@mc1" );
		GameStateServices::SetMemoryCards( &m_Cards );
		m_pMan.reset( new ProfileManager );
		PROFILEMAN = m_pMan.get();
	}
	~ProfileTest()
	{
		// Undoes the constructor in reverse: the manager goes while the card access and
		// preferences it may use are still set.
		PROFILEMAN = nullptr;
		m_pMan.reset();
		GameStateServices::SetMemoryCards( nullptr );
		PREFSMAN = nullptr;
	}
	std::string Local( const std::string &sRel ) const { return "Data/LocalProfiles/" + sRel; }
	// Sorted, so that the tests do not depend on the order in which folders are listed.
	std::vector<CStdString> IDs() { std::vector<CStdString> v; m_pMan->GetLocalProfileIDs( v ); std::sort( v.begin(), v.end() ); return v; }
	Profile::LoadResult Load( const std::string &sDir, Profile &pro, bool bSign = false ) { return pro.LoadAllFromDir( sDir, bSign ); }
	// Makes a new key pair in the test's data folder. Call it before the first signed save or
	// load, and after any profile that is meant to stay unsigned.
	void UseSignatures()
	{
		m_Prefs.m_bSignProfileData.Set( true );
		ASSERT_TRUE( CryptManager::GenerateRSAKeyToFile( 1024, "Data/private.rsa", "Data/public.rsa" ) );
	}
};
}

TEST_F( ProfileTest, LocalProfilesCreateRenameDelete )
{
	for( int i = 0; i < 3; ++i )
		ASSERT_TRUE( m_pMan->CreateLocalProfile( ssprintf( "P%d", i ) ) );
	ASSERT_TRUE( m_pMan->CreateLocalProfile( "Four" ) );
	EXPECT_EQ( IDs(), std::vector<CStdString>( { "00000000", "00000001", "00000002", "00000003" } ) );

	// A file in a subfolder shows that deleting a profile removes the whole tree and not just its
	// own files.
	m_Root.WriteFile( Local( "00000001/Screenshots/a.png" ), "png" );
	EXPECT_TRUE( m_pMan->DeleteLocalProfile( "00000001" ) );
	EXPECT_FALSE( m_Root.Exists( Local( "00000001" ) ) );
	EXPECT_EQ( IDs().size(), 3u );
	// The ID freed by the deletion is used again: the new profile becomes 00000001, not 00000004.
	ASSERT_TRUE( m_pMan->CreateLocalProfile( "Again" ) );
	EXPECT_EQ( Profile::GetProfileDisplayNameFromDir( "Data/LocalProfiles/00000001/" ), "Again" );

	EXPECT_TRUE( m_pMan->RenameLocalProfile( "00000002", "Renamed" ) );
	EXPECT_EQ( Profile::GetProfileDisplayNameFromDir( "Data/LocalProfiles/00000002/" ), "Renamed" );

	// IDs that would leave the folder are refused, never listed.
	m_Root.WriteFile( "Data/x/Stats.xml", "<Stats/>" );
	// Seven digits instead of eight. The folder exists and looks like a profile, so only the check
	// of the ID can turn it down.
	m_Root.WriteFile( Local( "1234567/Editable.ini" ), "[Editable]\r\n" );
	for( const char *szID: { "../x", "1234567" } )
	{
		EXPECT_FALSE( m_pMan->RenameLocalProfile( szID, "X" ) ) << szID;
		EXPECT_FALSE( m_pMan->DeleteLocalProfile( szID ) ) << szID;
	}
	// The default profile preference is another way in for an ID, and it must pass the same check.
	m_Prefs.m_sDefaultLocalProfileIDP1.Set( "../x" );
	EXPECT_FALSE( m_pMan->LoadLocalProfileFromMachine( PLAYER_1 ) );
	EXPECT_TRUE( m_Root.Exists( "Data/x/Stats.xml" ) );
	// The four real profiles. 1234567 is on disk but not listed.
	EXPECT_EQ( IDs().size(), 4u );
}

TEST_F( ProfileTest, LoadingTable )
{
	Profile pro;
	const std::string sDir = "Data/p/";
	// A valid Editable.ini stands beside each Stats.xml below, so the result depends on Stats.xml
	// alone. An html root counts as no profile, while another unknown root or a file cut short
	// counts as tampered.
	m_Root.WriteFile( sDir + "Editable.ini", "[Editable]\r\nDisplayName=x\r\n" );
	m_Root.WriteFile( sDir + "Stats.xml", "<html/>" );
	EXPECT_EQ( Load( sDir, pro ), Profile::failed_no_profile );
	m_Root.WriteFile( sDir + "Stats.xml", "<Foo/>" );
	EXPECT_EQ( Load( sDir, pro ), Profile::failed_tampered );
	m_Root.WriteFile( sDir + "Stats.xml", "<Stats><GeneralData><TotalPlays>4" );
	EXPECT_EQ( Load( sDir, pro ), Profile::failed_tampered );

	// Editable.ini: the size limit, the name limit and the weight clamp.
	m_Root.WriteFile( sDir + "Stats.xml", "<Stats/>" );
	const std::string sHead = "[Editable]\r\nDisplayName=abc\r\n";
	// Padded with semicolons to 2049 bytes, one over the limit, so the whole file is refused. The
	// same text at 2048 bytes, below, is read.
	m_Root.WriteFile( sDir + "Editable.ini", sHead + std::string( 2049 - sHead.size(), ';' ) );
	// Clears the record, so that a name left from an earlier load cannot be mistaken for one read
	// from the refused file.
	pro.InitAll();
	EXPECT_EQ( pro.LoadEditableDataFromDir( sDir ), Profile::failed_tampered );
	EXPECT_EQ( pro.m_sDisplayName, "" );
	m_Root.WriteFile( sDir + "Editable.ini", sHead + std::string( 2048 - sHead.size(), ';' ) );
	pro.LoadEditableDataFromDir( sDir );
	EXPECT_EQ( pro.m_sDisplayName, "abc" );
	// The name limit counts characters, not bytes. Five two-byte letters and fifteen plain ones
	// are cut to 5 + 7 = 12 characters, which take 17 bytes.
	m_Root.WriteFile( sDir + "Editable.ini", "[Editable]\r\nDisplayName=\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9""abcdefghijklmno\r\n" );
	pro.LoadEditableDataFromDir( sDir );
	EXPECT_EQ( pro.m_sDisplayName, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9""abcdefg" );
	// Weights are clamped to 20 to 1000, except that 0 stays 0. A number too large for an int
	// gives 0 and not the upper limit.
	struct { const char *szIn; int iOut; } const aWeights[] = { { "5", 20 }, { "0", 0 }, { "5000", 1000 }, { "99999999999", 0 } };
	for( const auto &w: aWeights )
	{
		m_Root.WriteFile( sDir + "Editable.ini", std::string( "[Editable]\r\nWeightPounds=" ) + w.szIn + "\r\n" );
		pro.InitAll();
		pro.LoadEditableDataFromDir( sDir );
		EXPECT_EQ( pro.m_iWeightPounds, w.iOut ) << w.szIn;
	}

	// Extra.ini's speeds: filtered, unique, in byte order; skipped when off,
	// with a warning only when the file holds extras (not none, nor the
	// defaults every save writes).
	m_Root.WriteFile( sDir + "Extra.ini", "[Extra]\r\nAdditionalSpeedMods=\r\nUseCatalogXML=0\r\n" );
	pro.LoadEditableDataFromDir( sDir );
	EXPECT_FALSE( m_Log.Has( "skipping Extra.ini" ) );
	m_Root.WriteFile( sDir + "Extra.ini", "[Extra]\r\nAdditionalSpeedMods=2x, 1.5x, C300, 2x, fast, c200\r\n" );
	pro.LoadEditableDataFromDir( sDir );
	EXPECT_TRUE( pro.m_sAdditionalSpeedMods.empty() );
	EXPECT_TRUE( m_Log.Has( "AllowExtraPlayerOptions turned off, skipping Extra.ini" ) );
	m_Prefs.m_bAllowExtraPlayerOptions.Set( true );
	pro.LoadEditableDataFromDir( sDir );
	// "fast" is no speed, c200 in lower case is dropped while C300 stays, and the second 2x is a
	// duplicate. Byte order puts digits before capitals.
	EXPECT_EQ( pro.m_sAdditionalSpeedMods, std::vector<CStdString>( { "1.5x", "2x", "C300" } ) );

	// Data is data: loops, non-tables and globals leave an empty table.
	for( const char *szData: { "while true do end", "return 5", "os.exit(1)" } )
	{
		m_Root.WriteFile( sDir + "Stats.xml", std::string( "<Stats><GeneralData><Data>" ) + szData + "</Data></GeneralData></Stats>" );
		// A script that fails or returns no table does not fail the load. The profile gets an
		// empty table instead.
		EXPECT_EQ( Load( sDir, pro ), Profile::success ) << szData;
		ASSERT_TRUE( pro.m_pData != nullptr );
		EXPECT_EQ( pro.m_pData->GetLuaType(), LUA_TTABLE ) << szData;
	}
	// One message for each of the three scripts above. The count is taken before the next case,
	// which logs a different text.
	EXPECT_EQ( m_Log.Count( "Profile data did not evaluate to a table" ), 3 );

	// Building a huge string in C is refused by the memory budget, the
	// instruction limit cannot see it: the entry is unreadable, the other
	// fields stay and the state gives the memory back.
	m_Root.WriteFile( sDir + "Stats.xml", "<Stats><GeneralData><TotalPlays>7</TotalPlays>"
		"<Data>return { x = (\"x\"):rep(2^27) }</Data></GeneralData></Stats>" );
	// The string would take 2^27 bytes, or 128 MiB. The load still succeeds, and TotalPlays shows
	// that the other fields were kept.
	EXPECT_EQ( Load( sDir, pro ), Profile::success );
	EXPECT_EQ( pro.m_iTotalPlays, 7 );
	ASSERT_TRUE( pro.m_pData != nullptr );
	// Each Get needs its Release, and the stack must be back as it was before that. The lua_pop of
	// 2 removes the table and the nil read from it.
	lua_State *L = LUA->Get();
	pro.m_pData->PushSelf( L );
	ASSERT_TRUE( lua_istable( L, -1 ) );
	lua_getfield( L, -1, "x" );
	EXPECT_TRUE( lua_isnil( L, -1 ) );
	lua_pop( L, 2 );
	LUA->Release( L );
	EXPECT_TRUE( m_Log.Has( "The profile's \"Data\" entry is unreadable, so it is left empty: [string \"serialization\"]: not enough memory" ) );
	// The bound is 64 MiB, half the size of the refused string, so this fails if the string was
	// ever kept.
	EXPECT_LT( LUA->GetMemoryUsed(), size_t( 64 << 20 ) );
}

TEST_F( ProfileTest, SaveLoadRoundTripIsStable )
{
	Profile pro;
	pro.m_sDisplayName = "Ann";
	pro.m_iWeightPounds = 150;
	pro.m_iTotalPlays = 7;
	// Only the folder name is set, as the song is not in any library. The profile must identify it
	// by that folder.
	Song song;
	song.m_sSongDir = "/Songs/Gone/Missing/";
	Steps steps;
	steps.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	steps.SetDifficulty( DIFFICULTY_HARD );
	HighScore hs;
	hs.m_iScore = 12345;
	hs.m_Grade = GRADE_TIER03;
	// The marker that stands for a player's name until it is filled in, as the machine scores test
	// shows. It must not reach the saved file.
	hs.m_sName = "#P1#";
	int i = -1;
	pro.AddStepsHighScore( &song, &steps, hs, i );
	pro.IncrementStepsPlayCount( &song, &steps );
	pro.AddStepsRecentScore( &song, &steps, hs );
	pro.IncrementCategoryPlayCount( STEPS_TYPE_DANCE_SINGLE, (RankingCategory) 0 );
	pro.AddStepTotals( 1, 2, 3, 4, 5, 6, 1234.9f );
	Screenshot ss;
	ss.sFileName = "screen00001.jpg";
	ss.highScore = hs;
	pro.AddScreenshot( ss );
	// The fraction is cut off and not rounded: 1234.9 shows as 1,234.
	EXPECT_EQ( pro.GetDisplayTotalCaloriesBurnedToday(), "1,234 Cal" );
	ASSERT_TRUE( pro.SaveAllToDir( "Data/r/", false ) );
	const std::string sFirst = m_Root.ReadFile( "Data/r/Stats.xml" );
	EXPECT_EQ( sFirst.find( "#P1#" ), std::string::npos );

	Profile back;
	ASSERT_EQ( Load( "Data/r/", back ), Profile::success );
	EXPECT_EQ( back.GetSongNumTimesPlayed( &song ), 1 ); // a song not installed keeps its scores
	EXPECT_EQ( back.m_iWeightPounds, 150 );
	ASSERT_TRUE( back.SaveAllToDir( "Data/r/", false ) );
	// Saving what was loaded must give the same bytes, so a field lost, changed or reordered on
	// the way shows here without a check of its own.
	EXPECT_EQ( m_Root.ReadFile( "Data/r/Stats.xml" ), sFirst );
	EXPECT_TRUE( m_Root.Exists( "Data/r/Edits" ) && m_Root.Exists( "Data/r/Screenshots" ) );
	EXPECT_FALSE( m_Root.Exists( "Data/r/Stats.xml.new" ) );
}

TEST_F( ProfileTest, CardsImportAndNeverOverwriteUnknownFiles )
{
	// A list of folders to import from, split at semicolons, for a card that has no profile in the
	// usual folder yet.
	IPreference::GetPreferenceByName( "MemoryCardProfileImportSubdirs" )->FromString( "Old;Older" );
	Profile old;
	old.m_sDisplayName = "Imported";
	ASSERT_TRUE( old.SaveAllToDir( "/@mc1/Old/", false ) );
	const std::string sOld = m_Card.ReadFile( "Old/Stats.xml" );
	EXPECT_TRUE( m_pMan->LoadProfileFromMemoryCard( PLAYER_1 ) );
	EXPECT_EQ( m_pMan->GetPlayerName( PLAYER_1 ), "Imported" );
	EXPECT_EQ( m_pMan->GetProfileDirImportedFrom( PROFILE_SLOT_PLAYER_1 ), "Old" );
	// The import is saved to the usual folder, and the folder it came from must stay as it was.
	EXPECT_TRUE( m_pMan->SaveProfile( PLAYER_1 ) );
	EXPECT_TRUE( m_Card.Exists( "Halcyra/Stats.xml" ) );
	EXPECT_EQ( m_Card.ReadFile( "Old/Stats.xml" ), sOld );

	// No Stats.xml when loaded; another machine writes one: never replaced.
	fs::remove_all( m_Card.HostPath( "Halcyra" ) );
	fs::remove_all( m_Card.HostPath( "Old" ) );
	// The folders were removed behind FILEMAN's back, and without the flush it could still list
	// them.
	FILEMAN->FlushDirCache( "/@mc1/" );
	// A card with no profile at all still loads, as a new empty profile.
	EXPECT_TRUE( m_pMan->LoadProfileFromMemoryCard( PLAYER_1 ) );
	m_Card.WriteFile( "Halcyra/Stats.xml", "<Stats><GeneralData/></Stats>" );
	// The save must notice that Stats.xml appeared after loading and refuse, or it would wipe out
	// another machine's data.
	EXPECT_FALSE( m_pMan->SaveProfile( PLAYER_1 ) );
	EXPECT_EQ( m_Card.ReadFile( "Halcyra/Stats.xml" ), "<Stats><GeneralData/></Stats>" );

	// The first folder tampered without LastGood: the search stops there.
	m_Card.WriteFile( "Halcyra/Stats.xml", "<Bad/>" );
	// The second folder now holds a good profile called "Imported". The empty name checked below
	// proves that the search did not go on to it.
	ASSERT_TRUE( old.SaveAllToDir( "/@mc1/Old/", false ) );
	FILEMAN->FlushDirCache( "/@mc1/" );
	EXPECT_TRUE( m_pMan->LoadProfileFromMemoryCard( PLAYER_1 ) );
	EXPECT_TRUE( m_pMan->LastLoadWasTamperedOrCorrupt( PLAYER_1 ) );
	EXPECT_EQ( m_pMan->GetPlayerName( PLAYER_1 ), "" );
	// Loading returned true, but saving is still refused, so the damaged file stays on the card.
	EXPECT_FALSE( m_pMan->SaveProfile( PLAYER_1 ) );
	EXPECT_EQ( m_Card.ReadFile( "Halcyra/Stats.xml" ), "<Bad/>" );
}

TEST_F( ProfileTest, MachineScoresAndRejectedMachineFile )
{
	// XML cut short, in place before Init reads it. Init moves it aside under a new name, so that
	// the machine's next save does not destroy it.
	m_Root.WriteFile( "Data/MachineProfile/Stats.xml", "<Stats><Broken" );
	m_pMan->Init();
	std::vector<std::string> vsNames;
	for( const auto &e: fs::directory_iterator( m_Root.HostPath( "Data/MachineProfile" ) ) )
		vsNames.push_back( e.path().filename().string() );
	EXPECT_TRUE( std::any_of( vsNames.begin(), vsNames.end(), []( const std::string &s ) { return s.rfind( "Stats.xml.rejected-", 0 ) == 0; } ) );
	EXPECT_EQ( m_pMan->GetMachineProfile()->m_sDisplayName, m_Prefs.m_sMachineName.Get() );

	Song song;
	song.m_sSongDir = "/Songs/G/S/";
	Steps steps, edit;
	steps.m_StepsType = edit.m_StepsType = STEPS_TYPE_DANCE_SINGLE;
	steps.SetDifficulty( DIFFICULTY_HARD );
	edit.SetDifficulty( DIFFICULTY_EDIT );
	// Marks the steps as coming from a player's own profile. Their scores do not belong in the
	// machine's list, so the machine index stays -1.
	edit.SetLoadedFromProfile( PROFILE_SLOT_PLAYER_1 );
	HighScore hs;
	hs.m_iScore = 100;
	hs.m_fPercentDP = 0.5f;
	int iPersonal, iMachine;
	m_pMan->AddStepsScore( &song, &steps, PLAYER_1, hs, iPersonal, iMachine );
	// The index is the place in the list: 0 is the top, and -1 means the score was not added.
	EXPECT_EQ( iMachine, 0 );
	EXPECT_EQ( iPersonal, -1 ); // no persistent profile
	m_pMan->AddStepsScore( &song, &edit, PLAYER_1, hs, iPersonal, iMachine );
	EXPECT_EQ( iMachine, -1 );
	iMachine = -1;
	m_pMan->AddCategoryScore( STEPS_TYPE_DANCE_SINGLE, (RankingCategory) 0, PLAYER_1, hs, iPersonal, iMachine );
	EXPECT_EQ( iMachine, -1 );
	// The score was given no name, so the manager put in the marker for player 1.
	EXPECT_EQ( m_pMan->GetMachineProfile()->GetStepsHighScoreList( &song, &steps ).vHighScores[0].m_sName, "#P1#" );
}

TEST_F( ProfileTest, Signatures )
{
	// An unsigned profile made before signing was switched on is never
	// saved over once signing is on.
	ASSERT_TRUE( m_pMan->CreateLocalProfile( "Plain" ) );
	// Kept to show later that the file was not touched. The profile must be made before
	// UseSignatures, or it would be signed.
	const std::string sPlain = m_Root.ReadFile( Local( "00000000/Stats.xml" ) );
	UseSignatures();
	m_Prefs.m_sDefaultLocalProfileIDP1.Set( "00000000" );
	EXPECT_FALSE( m_pMan->LoadLocalProfileFromMachine( PLAYER_1 ) );
	EXPECT_TRUE( m_pMan->LastLoadWasTamperedOrCorrupt( PLAYER_1 ) );
	// The refused load must also block the save, which would otherwise replace the player's data
	// with an empty, validly signed profile.
	EXPECT_FALSE( m_pMan->SaveProfile( PLAYER_1 ) );
	EXPECT_EQ( m_Root.ReadFile( Local( "00000000/Stats.xml" ) ), sPlain );
	m_pMan->UnloadProfile( PLAYER_1 );

	ASSERT_TRUE( m_pMan->CreateLocalProfile( "Signed" ) );
	const std::string sDir = Local( "00000001/" );
	m_Prefs.m_sDefaultLocalProfileIDP1.Set( "00000001" );
	ASSERT_TRUE( m_pMan->LoadLocalProfileFromMachine( PLAYER_1 ) ); // makes LastGood
	EXPECT_TRUE( m_Root.Exists( sDir + "LastGood/DontShare.sig" ) );
	// The signature is standard: openssl checks it with the public key.
	const std::string sPub = m_Root.HostPath( "pub.pem" );
	// The key is stored as DER, and this turns it into PEM for the verify command. Exit code 0
	// then means that the signature matches.
	RunCommand( "openssl pkey -pubin -inform DER -in " + m_Root.HostPath( "Data/public.rsa" ) + " -out " + sPub );
	int iExit = -1;
	RunCommand( "openssl dgst -sha1 -verify " + sPub + " -signature " + m_Root.HostPath( sDir + "Stats.xml.sig" ) + " " + m_Root.HostPath( sDir + "Stats.xml" ), &iExit );
	EXPECT_EQ( iExit, 0 );

	// One changed byte: tampered, LastGood loaded.
	std::string s = m_Root.ReadFile( sDir + "Stats.xml" );
	// The letter is part of the display name, so the XML stays well formed and only the signature
	// check can notice the change.
	s[s.find( "Signed" )] = 'Z';
	m_Root.WriteFile( sDir + "Stats.xml", s );
	m_pMan->GetProfile( PLAYER_1 )->m_iTotalPlays = 0;
	FILEMAN->FlushDirCache( sDir );
	// The result is success although Stats.xml was refused, because LastGood took its place. A
	// caller has to ask the two flags below to learn that.
	EXPECT_EQ( m_pMan->LoadProfile( PLAYER_1, sDir, false ), Profile::success );
	EXPECT_TRUE( m_pMan->LastLoadWasTamperedOrCorrupt( PLAYER_1 ) && m_pMan->LastLoadWasFromLastGood( PLAYER_1 ) );

	// Another profile's matching pair still fails on DontShare.sig.
	m_Root.WriteFile( sDir + "Stats.xml", m_Root.ReadFile( Local( "00000000/Stats.xml" ) ) );
	Profile other;
	ASSERT_TRUE( other.SaveAllToDir( "Data/o/", true ) );
	// Stats.xml and its signature now agree with each other, but DontShare.sig still belongs to
	// the old profile.
	m_Root.WriteFile( sDir + "Stats.xml", m_Root.ReadFile( "Data/o/Stats.xml" ) );
	m_Root.WriteFile( sDir + "Stats.xml.sig", m_Root.ReadFile( "Data/o/Stats.xml.sig" ) );
	FILEMAN->FlushDirCache( sDir );
	Profile pro;
	// Profile's own load reports the failure. Falling back to LastGood is done by the manager's
	// LoadProfile, so the good copy in that folder does not hide the result here.
	EXPECT_EQ( pro.LoadAllFromDir( sDir, true ), Profile::failed_tampered );

	// A broken private key: the save fails and the trio stays as it was.
	ASSERT_TRUE( pro.SaveAllToDir( "Data/k/", true ) );
	// The three files are joined into one string, so that a single comparison shows whether any of
	// them changed.
	const std::string sTrio = m_Root.ReadFile( "Data/k/Stats.xml" ) + m_Root.ReadFile( "Data/k/Stats.xml.sig" ) + m_Root.ReadFile( "Data/k/DontShare.sig" );
	m_Root.WriteFile( "Data/private.rsa", "broken" );
	pro.m_iTotalPlays = 99;
	EXPECT_FALSE( pro.SaveAllToDir( "Data/k/", true ) );
	EXPECT_EQ( m_Root.ReadFile( "Data/k/Stats.xml" ) + m_Root.ReadFile( "Data/k/Stats.xml.sig" ) + m_Root.ReadFile( "Data/k/DontShare.sig" ), sTrio );
	// A failed save must also clean up its temporary file, or a later load could come across it.
	EXPECT_FALSE( m_Root.Exists( "Data/k/Stats.xml.new" ) );
}

TEST_F( ProfileTest, InterruptedSignedSaveIsCompletedOnLoad )
{
	UseSignatures();
	Profile pro;
	pro.m_iTotalPlays = 1;
	ASSERT_TRUE( pro.SaveAllToDir( "Data/i/", true ) );
	// The second save goes to another folder, which gives a complete newer set of files to mix
	// into the first.
	pro.m_iTotalPlays = 2;
	ASSERT_TRUE( pro.SaveAllToDir( "Data/n/", true ) );
	// As if cut short after the signatures were renamed: the new signatures
	// in place, the new Stats.xml still ".new".
	m_Root.WriteFile( "Data/i/Stats.xml.sig", m_Root.ReadFile( "Data/n/Stats.xml.sig" ) );
	// The old Stats.xml no longer matches either signature, and only the ".new" file does. Loading
	// must find this out and finish the rename, which gives 2 plays and leaves no ".new" behind.
	m_Root.WriteFile( "Data/i/DontShare.sig", m_Root.ReadFile( "Data/n/DontShare.sig" ) );
	m_Root.WriteFile( "Data/i/Stats.xml.new", m_Root.ReadFile( "Data/n/Stats.xml" ) );
	FILEMAN->FlushDirCache( "Data/i/" );
	Profile back;
	EXPECT_EQ( back.LoadAllFromDir( "Data/i/", true ), Profile::success );
	EXPECT_EQ( back.m_iTotalPlays, 2 );
	EXPECT_FALSE( m_Root.Exists( "Data/i/Stats.xml.new" ) );

	// A stale ".new" that does not verify is never read.
	m_Root.WriteFile( "Data/i/Stats.xml.new", "<Stats><GeneralData><TotalPlays>9</TotalPlays></GeneralData></Stats>" );
	// The file was written past FILEMAN, so without the flush the load might not see it and the
	// test would prove nothing.
	FILEMAN->FlushDirCache( "Data/i/" );
	EXPECT_EQ( back.LoadAllFromDir( "Data/i/", true ), Profile::success );
	// Still 2 and not the 9 from the stray file, because the current Stats.xml matches its
	// signatures.
	EXPECT_EQ( back.m_iTotalPlays, 2 );
}
