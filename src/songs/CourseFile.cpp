// Reading and writing ".crs" course files and the course cache.

#include "core/global.h"
#include "songs/Course.h"
#include "config/MsdFile.h"
#include "config/PrefsManager.h"
#include "charts/GameManager.h"
#include "core/RageException.h"
#include "core/RageLog.h"
#include "core/RageUtil.h"
#include "files/RageFile.h"
#include "files/RageFileHelpers.h"
#include "songs/BannerCache.h"
#include "songs/Song.h"
#include "songs/SongCacheIndex.h"
#include "songs/SongLibrary.h"
#include "songs/TitleSubstitution.h"
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace
{
// Like atoi, but a number beyond the int range stops at its limit, so what
// a file says never overflows the arithmetic that follows. *ppEnd (when
// given) is where the number ended: s itself when there was none.
int ReadInt( const char *s, const char **ppEnd = nullptr )
{
	char *pEnd;
	errno = 0;
	// strtoll itself stops at the long long limits, so a number too long even for that still meets
	// the tests below: 99999999999 gives INT_MAX. Text without a number gives 0.
	const long long i = strtoll( s, &pEnd, 10 );
	if( ppEnd )
		*ppEnd = pEnd;
	if( i > INT_MAX )
		return INT_MAX;
	if( i < INT_MIN )
		return INT_MIN;
	return (int) i;
}

// Ranks 1 to 501 of the file become 0 to 500: "BEST3" gives 2, while a missing number reads as 0,
// falls to -1 and ends at 0. The subtraction is done in long long because INT_MIN - 1 would
// overflow an int.
int ClampRank( int iNumber )
{
	// The file counts from 1.
	const long long i = (long long) iNumber - 1;
	return (int) std::max( 0LL, std::min( 500LL, i ) );
}

// "%d..%d" as sscanf reads it: 0, 1 or 2 numbers.
int ReadMeterRange( const CStdString &s, int &iLow, int &iHigh )
{
	// "3..6" gives 2 with both numbers set, and "7" gives 1. "3.." also gives 1; iHigh is then 0
	// and must not be used.
	const char *p = s.c_str(), *pEnd;
	iLow = ReadInt( p, &pEnd );
	if( pEnd == p )
		return 0;
	if( pEnd[0] != '.' || pEnd[1] != '.' )
		return 1;
	p = pEnd + 2;
	iHigh = ReadInt( p, &pEnd );
	return pEnd == p ? 1 : 2;
}

const TitleSubstitution &CourseTitleRules()
{
	static std::unique_ptr<TitleSubstitution> s_pRules;
	if( !s_pRules )
		s_pRules.reset( new TitleSubstitution( "courses" ) );
	return *s_pRules;
}

// A seconds value of the file; NaN or infinity is refused (false, with a
// warning) and the value before stands: a gain of NaN seconds would keep a
// timed player alive for ever.
bool ReadSeconds( const CStdString &sValue, float &fOut, const CStdString &sPath, const char *szWhat )
{
	// Text that holds no number reads as 0 and is accepted.
	const float f = strtof( sValue.c_str(), nullptr );
	if( !std::isfinite( f ) )
	{
		if( LOG )
			LOG->Warn( "Course file '%s': %s \"%s\" is not a finite number; ignored", sPath.c_str(), szWhat, sValue.c_str() );
		return false;
	}
	fOut = f;
	return true;
}

// Reads one #MODS tag. TIME, LEN, END and PLAYER only fill in the attack at hand; MODS completes
// it and adds a copy to aPending. The attack is not reset after that, so a following MODS keeps
// the earlier TIME, LEN and PLAYER unless they are given again. ReadTags hands the list to the
// next song entry it adds.
void ReadMods( const MsdFile::Value &params, AttackArray &aPending, const CStdString &sPath )
{
	Attack attack;
	float fEndSecond = -9999;
	for( unsigned j = 1; j < params.size(); ++j )
	{
		std::vector<CStdString> asBits;
		SplitString( params[j], "=", asBits, false );
		if( asBits.size() < 2 )
			continue;
		CStdString sKey = asBits[0];
		TrimLeft( sKey );
		TrimRight( sKey );
		const CStdString &sValue = asBits[1];
		if( sKey.EqualsNoCase( "TIME" ) )
			ReadSeconds( sValue, attack.fStartSecond, sPath, "#MODS TIME" );
		else if( sKey.EqualsNoCase( "LEN" ) )
			ReadSeconds( sValue, attack.fSecsRemaining, sPath, "#MODS LEN" );
		else if( sKey.EqualsNoCase( "END" ) )
			ReadSeconds( sValue, fEndSecond, sPath, "#MODS END" );
		else if( sKey.EqualsNoCase( "PLAYER" ) )
			attack.iTargetSlot = ReadInt( sValue.c_str() );
		else if( sKey.EqualsNoCase( "MODS" ) )
		{
			attack.sModifiers = sValue;
			const bool bEndPending = fEndSecond != -9999;
			// END wins over LEN, whichever came first: TIME=10 and END=15 give 5 seconds. This is
			// worked out here and not at END, because TIME may follow END.
			if( bEndPending )
				attack.fSecsRemaining = fEndSecond - attack.fStartSecond;
			const bool bEndsBeforeStart = bEndPending && attack.fStartSecond > fEndSecond;
			// Cleared before the attack may be dropped, so this END cannot reach the next MODS.
			fEndSecond = -9999;
			if( bEndsBeforeStart )
			{
				{ if( LOG ) LOG->Warn( "attack ends before starting, ignoring" ); }
				continue;
			}
			aPending.push_back( attack );
		}
		else
			{ if( LOG ) LOG->Warn( "Unexpected value named '%s'", sKey.c_str() ); }
	}
}
}

// Empties the course, then reads either the cache or the course file into msd; both go through
// ReadTags. A course read from its own file then has its radar values worked out and its cache
// written for the next load. After a failed card read only the path and group are set.
bool Course::LoadFromCRSFile( const CStdString &sPath, bool bFromMemoryCard )
{
	Init();
	m_sFilePath = sPath;

	if( bFromMemoryCard )
		m_sGroup = "Custom Courses";
	else
	{
		std::vector<CStdString> asBits;
		SplitString( sPath, "/", asBits, false );
		// Four or more parts mean the file lies in a group folder, the part before the file name;
		// otherwise the group stays empty.
		if( asBits.size() >= 4 )
			m_sGroup = asBits[asBits.size() - 2];
	}

	const CStdString sCachePath = GetCacheFilePath();
	bool bUseCache = false;
	if( !bFromMemoryCard && IsAFile( sCachePath ) )
	{
		const bool bFastLoad = PREFSMAN && PREFSMAN->m_bFastLoad;
		// FastLoad takes the cache without hashing the course file, so an edit to that file goes
		// unseen. Otherwise the cache counts only while the hash in the index matches the file's.
		bUseCache = bFastLoad || (SONGINDEX && SONGINDEX->GetCacheHash( m_sFilePath ) == GetHashForFile( m_sFilePath ));
	}

	MsdFile msd;
	if( bUseCache )
	{
		{ if( LOG ) LOG->Trace( "Course::LoadFromCRSFile(\"%s\") (\"%s\")", sPath.c_str(), sCachePath.c_str() ); }
		if( !msd.ReadFile( sCachePath, MsdFile::ESCAPES_NONE ) )
		{
			// A cache is only a copy: the course file itself still serves.
			{ if( LOG ) LOG->Warn( "Error opening CRS cache file '%s': %s", sCachePath.c_str(), msd.GetError().c_str() ); }
			bUseCache = false;
		}
	}
	if( !bUseCache )
	{
		{ if( LOG ) LOG->Trace( "Course::LoadFromCRSFile(\"%s\")", sPath.c_str() ); }
		if( !msd.ReadFile( sPath, MsdFile::ESCAPES_NONE ) )
		{
			// The card may have been pulled out: not a reason to stop.
			if( bFromMemoryCard )
			{
				{ if( LOG ) LOG->Warn( "Error opening CRS file '%s': %s", sPath.c_str(), msd.GetError().c_str() ); }
				return false;
			}
			RageFatalError( "Error opening CRS file '%s'.", sPath.c_str() );
		}
	}
	const CStdString sReadPath = bUseCache ? sCachePath : sPath;

	static const char *const szBannerMasks[] = { "*.png", "*.jpg", "*.bmp", "*.gif" };
	// No tag names a banner, so it is found by file name. For "Foo.crs" the first mask with a
	// match wins, and "Foo*.png" also takes a name that only starts with Foo.
	const CStdString sBase = SetExtension( sPath, "" );
	for( const char *szMask: szBannerMasks )
	{
		std::vector<CStdString> asFiles;
		GetDirListing( sBase + szMask, asFiles, false, true );
		if( !asFiles.empty() )
		{
			m_sBannerFile = asFiles[0];
			break;
		}
	}

	ReadTags( msd, sReadPath, bUseCache );

	// Runs after the tags have set the titles and before the cache is written, so the cache holds
	// the substituted titles and the rules run over them again when it is read.
	TitleFields tf;
	tf.Title = m_sTitle;
	tf.TitleTranslit = m_sTitleTranslit;
	CourseTitleRules().Subst( tf );
	m_sTitle = tf.Title;
	m_sTitleTranslit = tf.TitleTranslit;

	if( !m_sBannerFile.empty() && !m_vEntries.empty() && BANNERCACHE )
		BANNERCACHE->CacheBanner( m_sBannerFile );

	if( !bUseCache )
	{
		CalculateRadarCache();
		// The hash is noted only once the cache is written: noted after a failed write, it would
		// make an older cache look current. A course without radar values gets no new cache.
		if( !m_RadarCache.empty() && Save( sCachePath, true ) && SONGINDEX )
			SONGINDEX->AddCacheIndex( m_sFilePath, GetHashForFile( m_sFilePath ) );
	}
	return true;
}

// Goes through the tags in file order, which matters: #MODS and #GAINSECONDS apply to a #SONG
// after them. An added entry uses up the pending attacks, while the gain holds until the next
// #GAINSECONDS. Attacks after the last song are dropped. A repeated title, lives or meter tag
// replaces the earlier one.
void Course::ReadTags( const MsdFile &msd, const CStdString &sPath, bool bFromCache )
{
	AttackArray aPendingAttacks;
	float fGainSeconds = 0;
	const SongLibrary &lib = SongLibrary::Get();

	for( unsigned i = 0; i < msd.GetNumValues(); ++i )
	{
		const MsdFile::Value &params = msd.GetValue( i );
		const CStdString sTag = params[0];
		const CStdString sP1 = msd.GetParam( i, 1 );

		if( sTag.EqualsNoCase( "COURSE" ) )
			m_sTitle = sP1;
		else if( sTag.EqualsNoCase( "COURSETRANSLIT" ) )
			m_sTitleTranslit = sP1;
		else if( sTag.EqualsNoCase( "REPEAT" ) )
		{
			CStdString s = sP1;
			s.MakeLower();
			if( s.find( "yes" ) != CStdString::npos )
				m_bRepeat = true;
		}
		else if( sTag.EqualsNoCase( "LIVES" ) )
			m_iLives = ReadInt( sP1.c_str() );
		else if( sTag.EqualsNoCase( "GAINSECONDS" ) )
			ReadSeconds( sP1, fGainSeconds, sPath, "#GAINSECONDS" );
		else if( sTag.EqualsNoCase( "METER" ) )
		{
			// The short form "#METER:8;" sets Regular; the longer one names the difficulty. Other
			// parameter counts are passed over without a warning.
			if( params.size() == 2 )
				m_iMeterOverride[COURSE_DIFFICULTY_REGULAR] = ReadInt( sP1.c_str() );
			else if( params.size() == 3 )
			{
				const CourseDifficulty cd = StringToCourseDifficulty( sP1 );
				if( cd == COURSE_DIFFICULTY_INVALID )
					{ if( LOG ) LOG->Warn( "Course file '%s' contains an invalid #METER string: \"%s\"", sPath.c_str(), sP1.c_str() ); }
				else
					m_iMeterOverride[cd] = ReadInt( params[2].c_str() );
			}
		}
		else if( sTag.EqualsNoCase( "MODS" ) )
			ReadMods( params, aPendingAttacks, sPath );
		else if( sTag.EqualsNoCase( "SONG" ) )
		{
			CourseEntry e;
			if( BeginsWith( sP1, "BEST" ) )
			{
				e.m_Type = COURSE_ENTRY_BEST;
				e.m_iRankIndex = ClampRank( ReadInt( sP1.c_str() + 4 ) );
			}
			else if( BeginsWith( sP1, "WORST" ) )
			{
				e.m_Type = COURSE_ENTRY_WORST;
				e.m_iRankIndex = ClampRank( ReadInt( sP1.c_str() + 5 ) );
			}
			else if( sP1 == "*" )
			{
				e.m_Type = COURSE_ENTRY_RANDOM;
				e.m_bSecret = true;
			}
			else if( !sP1.empty() && sP1.back() == '*' )
			{
				e.m_Type = COURSE_ENTRY_RANDOM_WITHIN_GROUP;
				e.m_bSecret = true;
				CStdString s = sP1;
				s.Replace( "\\", "/" );
				std::vector<CStdString> asBits;
				SplitString( s, "/", asBits, true );
				if( asBits.size() == 2 )
					e.m_sSongGroup = asBits[0];
				else
					{ if( LOG ) LOG->Warn( "Course file '%s' contains a random_within_group entry '%s' that is invalid. "
						"Song should be in the format '<group>/*'.", sPath.c_str(), sP1.c_str() ); }
				if( !lib.DoesSongGroupExist( e.m_sSongGroup ) )
				{
					{ if( LOG ) LOG->Trace( "Course file '%s' random_within_group entry '%s' specifies a group that doesn't exist. "
						"This entry will be ignored.", sPath.c_str(), sP1.c_str() ); }
					continue;
				}
			}
			else
			{
				e.m_Type = COURSE_ENTRY_FIXED;
				e.m_pSong = lib.FindSongByPath( sP1 );
				if( e.m_pSong == nullptr )
				{
					{ if( LOG ) LOG->Trace( "Course file '%s' contains a fixed song entry '%s' that does not exist. "
						"This entry will be ignored.", sPath.c_str(), sP1.c_str() ); }
					continue;
				}
			}

			// A lone digit names a meter here, not a difficulty number.
			const CStdString sP2 = msd.GetParam( i, 2 );
			if( !IsAllDigits( sP2 ) )
				e.m_Difficulty = StringToDifficulty( sP2 );
			if( e.m_Difficulty == DIFFICULTY_INVALID )
			{
				// A recognized difficulty name never gets here. "7" gives 7 to 7 and "4..9" gives
				// 4 to 9.
				int iLow = 0, iHigh = 0;
				int iNumbers = ReadMeterRange( sP2, iLow, iHigh );
				// -1 marks an unset meter, which is not written: a range
				// naming it would not read back as it was.
				if( iLow == -1 || (iNumbers == 2 && iHigh == -1) )
					iNumbers = 0;
				switch( iNumbers )
				{
				case 2:
					e.m_iLowMeter = iLow;
					e.m_iHighMeter = iHigh;
					break;
				case 1:
					e.m_iLowMeter = e.m_iHighMeter = iLow;
					break;
				default:
					{ if( LOG ) LOG->Warn( "Course file '%s' contains an invalid difficulty setting: \"%s\", 3..6 used instead",
						sPath.c_str(), sP2.c_str() ); }
					e.m_iLowMeter = 3;
					e.m_iHighMeter = 6;
				}
			}

			// Backwards, so the first of conflicting show words wins.
			std::vector<CStdString> asMods;
			SplitString( msd.GetParam( i, 3 ), ",", asMods, true );
			// Going down also keeps erasing simple, as removing item j shifts only those already
			// looked at. With "showcourse,noshowcourse" the first word is applied last and the
			// entry is shown.
			for( int j = (int) asMods.size() - 1; j >= 0; --j )
			{
				CStdString &sMod = asMods[j];
				TrimLeft( sMod );
				TrimRight( sMod );
				if( sMod.EqualsNoCase( "showcourse" ) )
					e.m_bSecret = false;
				else if( sMod.EqualsNoCase( "noshowcourse" ) )
					e.m_bSecret = true;
				else if( sMod.EqualsNoCase( "nodifficult" ) )
					e.m_bNoDifficult = true;
				else
					continue;
				asMods.erase( asMods.begin() + j );
			}
			e.m_sModifiers = JoinStrings( ",", asMods );

			e.m_Attacks = aPendingAttacks;
			aPendingAttacks.clear();
			e.m_fGainSeconds = fGainSeconds;
			m_vEntries.push_back( e );
		}
		else if( bFromCache && sTag.EqualsNoCase( "RADAR" ) )
		{
			const int iSt = ReadInt( sP1.c_str() ), iCd = ReadInt( msd.GetParam( i, 2 ).c_str() );
			// A damaged cache must not name a steps type or difficulty that
			// does not exist.
			if( iSt < 0 || iSt >= NUM_STEPS_TYPES || iCd < 0 || iCd >= NUM_COURSE_DIFFICULTIES )
				continue;
			RadarValues rv;
			rv.FromString( msd.GetParam( i, 3 ) );
			m_RadarCache[CacheKey( (StepsType) iSt, (CourseDifficulty) iCd )] = rv;
		}
		else
			{ if( LOG ) LOG->Warn( "Unexpected value named '%s'", sTag.c_str() ); }
	}
}

// Writes what ReadTags reads, so the two must change together. Optional header values equal to
// what Init sets are left out, and an entry's #MODS and #GAINSECONDS come before its #SONG, since
// the reader ties them to the song that follows.
CStdString Course::GetCRSText( bool bSavingCache ) const
{
	CStdString s;
	auto Line = [&s]( const CStdString &sLine ) { s += sLine + "\r\n"; };

	// Text values are joined, not formatted: a value may hold a NUL.
	Line( "#COURSE:" + m_sTitle + ";" );
	if( !m_sTitleTranslit.empty() )
		Line( "#COURSETRANSLIT:" + m_sTitleTranslit + ";" );
	if( m_bRepeat )
		Line( "#REPEAT:YES;" );
	if( m_iLives != -1 )
		Line( ssprintf( "#LIVES:%i;", m_iLives ) );
	for( int cd = 0; cd < NUM_COURSE_DIFFICULTIES; ++cd )
		if( m_iMeterOverride[cd] != -1 )
			Line( ssprintf( "#METER:%s:%i;", CourseDifficultyToString( (CourseDifficulty) cd ).c_str(), m_iMeterOverride[cd] ) );

	if( bSavingCache )
	{
		Line( "// cache tags:" );
		// Keys go out as enum numbers, so renumbering StepsType or CourseDifficulty changes what
		// caches already written mean.
		for( const auto &it: m_RadarCache )
			Line( ssprintf( "#RADAR:%i:%i:%s;", (int) it.first.first, (int) it.first.second, it.second.ToString().c_str() ) );
		Line( "// end cache tags" );
	}

	// Starts at 0 like the reader's own gain. Gains of 0, 30 and 0 write nothing, then 30, then 0.
	float fGainInEffect = 0;
	for( unsigned i = 0; i < m_vEntries.size(); ++i )
	{
		const CourseEntry &e = m_vEntries[i];
		if( !e.m_Attacks.empty() )
		{
			Line( "#MODS:" );
			for( unsigned j = 0; j < e.m_Attacks.size(); ++j )
			{
				const Attack &a = e.m_Attacks[j];
				// MODS comes last, as ReadMods adds the attack when it meets it. An END is written
				// as the LEN worked out from it, and times are rounded to hundredths.
				Line( ssprintf( "  TIME=%.2f:LEN=%.2f:MODS=", a.fStartSecond, a.fSecsRemaining ) + a.sModifiers +
					( j + 1 == e.m_Attacks.size() ? ";" : ":" ) );
			}
		}
		// The reader keeps a gain in effect until the next #GAINSECONDS, so an
		// entry gaining less than the one before must say so too, or it would
		// read back with its predecessor's gain.
		if( e.m_fGainSeconds > 0 || e.m_fGainSeconds != fGainInEffect )
		{
			// 30 goes out as "30.000000", but 0.0000001 would become "0.000000" and read back as
			// 0, so it takes the other form.
			CStdString sGain = ssprintf( "%f", e.m_fGainSeconds );
			if( strtof( sGain.c_str(), nullptr ) != e.m_fGainSeconds )
				sGain = FloatToShortestString( e.m_fGainSeconds ); // "%f" would round it away
			Line( "#GAINSECONDS:" + sGain + ";" );
			fGainInEffect = e.m_fGainSeconds;
		}

		CStdString sSong;
		switch( e.m_Type )
		{
		case COURSE_ENTRY_FIXED:
		{
			if( e.m_pSong == nullptr )
				RageFatalError( "The course song at entry #%i is NULL!", (int) i );
			// Only the last two parts are written: a directory "/Songs/Pop/Tune/" becomes
			// "Pop/Tune".
			std::vector<CStdString> asBits;
			SplitString( e.m_pSong->GetSongDir(), "/", asBits, true );
			if( asBits.size() < 2 )
				RageFatalError( "The course song at entry #%i has an invalid path!", (int) i );
			sSong = asBits[asBits.size() - 2] + "/" + asBits[asBits.size() - 1];
			break;
		}
		case COURSE_ENTRY_RANDOM: sSong = "*"; break;
		case COURSE_ENTRY_RANDOM_WITHIN_GROUP: sSong = e.m_sSongGroup + "/*"; break;
		case COURSE_ENTRY_BEST: sSong = ssprintf( "BEST%d", e.m_iRankIndex + 1 ); break;
		case COURSE_ENTRY_WORST: sSong = ssprintf( "WORST%d", e.m_iRankIndex + 1 ); break;
		default: RageFatalError( "Invalid Course entry type: '%i'", (int) e.m_Type );
		}

		CStdString sDifficulty;
		// A set difficulty hides any meter range. A single meter 7 goes out as "7..7", which reads
		// back the same as "7".
		if( e.m_Difficulty != DIFFICULTY_INVALID )
			sDifficulty = DifficultyToString( e.m_Difficulty );
		else if( e.m_iLowMeter != -1 && e.m_iHighMeter != -1 )
			sDifficulty = ssprintf( "%d..%d", e.m_iLowMeter, e.m_iHighMeter );

		CStdString sMods = e.m_sModifiers;
		auto AddMod = [&sMods]( const char *szMod ) {
			if( !sMods.empty() )
				sMods += ",";
			sMods += szMod;
		};
		// A show word is written only where the flag differs from what the reader assumes for the
		// type: a secret entry that is not random, or a shown random one.
		if( e.m_bSecret && !e.IsRandom() )
			AddMod( "noshowcourse" );
		if( !e.m_bSecret && e.IsRandom() )
			AddMod( "showcourse" );
		if( e.m_bNoDifficult )
			AddMod( "nodifficult" );

		Line( "#SONG:" + sSong + ":" + sDifficulty + ":" + sMods + ";" );
	}
	return s;
}

bool Course::Save( const CStdString &sPathIn, bool bSavingCache, CStdString *pWarningOut )
{
	if( m_bAutogen )
		RageFatalError( "Can't save an autogen course!" );
	const CStdString sPath = sPathIn.empty() ? m_sFilePath : sPathIn;
	CStdString sError;
	if( !WriteFileSafely( sPath, GetCRSText( bSavingCache ), sError ) )
	{
		const CStdString sWarning = ssprintf( "Could not write course file '%s': %s", sPath.c_str(), sError.c_str() );
		if( LOG )
			LOG->Warn( "%s", sWarning.c_str() );
		if( pWarningOut )
			*pWarningOut = sWarning;
		return false;
	}
	return true;
}

// Changes not yet saved are lost. An empty path is fatal even for a card course, as that test
// comes first.
void Course::RevertFromDisk()
{
	if( m_sFilePath.empty() )
		RageFatalError( "The crs file path is empty!" );
	// A card course's card is gone once its profile is loaded.
	if( m_bFromMemoryCard )
		return;
	// A copy: loading starts by emptying the course, path and all.
	const CStdString sPath = m_sFilePath;
	// The result can be passed over: false comes only from a card load, and an unreadable disk
	// file is fatal.
	LoadFromCRSFile( sPath, false );
}
