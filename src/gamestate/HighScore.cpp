/*
 * Ranks and compares single results, turns them into XML and back, and lets Lua read them. A fresh
 * record carries a player's marker as its name until name entry replaces it, and a marker still
 * there on saving is written as an empty name. WriteXml and LoadFromNode share their element
 * names, so a field renamed in one must be renamed in the other. The ordering operator decides the
 * places in the score lists.
 */
#include "core/global.h"
#include "gamestate/HighScore.h"
#include "gamestate/ProfileValues.h"
#include "core/PlayerNumber.h"
#include "core/RageMath.h"
#include "core/RageUtil.h"
#include "config/PrefsManager.h"
#include "config/XmlFile.h"
#include "config/XmlTreeBuilder.h"
#include "themes/LuaBinding.h"
#include "themes/ThemeManager.h"
#include <cmath>
#include <cstring>

// Two results with equal points and grade each rank at least as high as the other. AddHighScore
// relies on this to put a new score above an older equal one.
bool HighScore::operator>=( const HighScore &other ) const
{
	// In percentage mode equal percentages go straight to the grade, and the score is never
	// consulted. Without preferences the score decides.
	if( PREFSMAN && PREFSMAN->m_bPercentageScoring.Get() )
	{
		if( m_fPercentDP != other.m_fPercentDP )
			return m_fPercentDP > other.m_fPercentDP;
	}
	else if( m_iScore != other.m_iScore )
		return m_iScore > other.m_iScore;
	// A tie goes to the better grade (the lower number).
	return m_Grade <= other.m_Grade;
}

// Floats are compared exactly, with no tolerance. The score arrays hold plain ints without
// padding, so comparing their bytes is the same as comparing their values.
bool HighScore::operator==( const HighScore &o ) const
{
	return m_sName == o.m_sName && m_Grade == o.m_Grade && m_iScore == o.m_iScore &&
		m_fPercentDP == o.m_fPercentDP && m_fSurviveSeconds == o.m_fSurviveSeconds &&
		m_sModifiers == o.m_sModifiers && m_DateTime == o.m_DateTime &&
		m_sPlayerGuid == o.m_sPlayerGuid && m_sMachineGuid == o.m_sMachineGuid &&
		m_iProductID == o.m_iProductID &&
		!memcmp( m_iTapNoteScores, o.m_iTapNoteScores, sizeof(m_iTapNoteScores) ) &&
		!memcmp( m_iHoldNoteScores, o.m_iHoldNoteScores, sizeof(m_iHoldNoteScores) ) &&
		m_RadarValues == o.m_RadarValues && m_fLifeRemainingSeconds == o.m_fLifeRemainingSeconds;
}

// Takes the player index from 0 and counts from 1 in the text: player 0 gives "#P1#".
CStdString HighScore::GetFillInMarker( int iPlayer )
{
	return ssprintf( "#P%d#", iPlayer + 1 );
}

bool HighScore::IsFillInMarker( const CStdString &sName )
{
	for( int p = 0; p < NUM_PLAYERS; ++p )
		if( sName == GetFillInMarker( p ) )
			return true;
	return false;
}

bool HighScore::IsFillInMarker() const { return IsFillInMarker( m_sName ); }

// For display only: the theme's substitute isn't stored in the record. A marker isn't empty, so it
// is returned as it stands.
CStdString HighScore::GetDisplayName() const
{
	if( !m_sName.empty() )
		return m_sName;
	if( THEME && THEME->HasMetric( "HighScore", "EmptyName" ) )
		return THEME->GetMetric( "HighScore", "EmptyName" );
	return CStdString();
}

XmlNode *HighScore::CreateNode() const { return BuildXmlNode( *this ); }

void HighScore::WriteXml( XmlSink &sink ) const
{
	sink.StartElement( "HighScore" );
	// A marker is a placeholder for name entry, never a name to keep.
	sink.Element( "Name", m_sName.Left( 1 ) == "#" ? CStdString() : m_sName );
	sink.Element( "Grade", GradeToString( m_Grade ) );
	sink.Element( "Score", m_iScore );
	sink.Element( "PercentDP", m_fPercentDP );
	sink.Element( "SurviveSeconds", m_fSurviveSeconds );
	sink.Element( "Modifiers", m_sModifiers );
	sink.Element( "DateTime", m_DateTime );
	sink.Element( "PlayerGuid", m_sPlayerGuid );
	sink.Element( "MachineGuid", m_sMachineGuid );
	sink.Element( "ProductID", m_iProductID );
	// Each count is stored under the name of its score and not by position, so reordering the
	// enumeration wouldn't mix up saved files.
	sink.StartElement( "TapNoteScores" );
	for( int i = 0; i < NUM_TAP_NOTE_SCORES; ++i )
		sink.Element( TapNoteScoreToString( (TapNoteScore) i ), m_iTapNoteScores[i] );
	sink.EndElement();
	sink.StartElement( "HoldNoteScores" );
	for( int i = 0; i < NUM_HOLD_NOTE_SCORES; ++i )
		sink.Element( HoldNoteScoreToString( (HoldNoteScore) i ), m_iHoldNoteScores[i] );
	sink.EndElement();
	m_RadarValues.WriteXml( sink );
	sink.Element( "LifeRemainingSeconds", m_fLifeRemainingSeconds );
	sink.EndElement();
}

// Expects a fresh record: a child that is missing leaves its field as it was, so values from an
// earlier load would remain. The node must be a "HighScore" element, or the assertion fails.
void HighScore::LoadFromNode( const XmlNode *pNode )
{
	ASSERT( pNode->m_sName == "HighScore" );
	using namespace ProfileValues;
	pNode->GetChildValue( "Name", m_sName );
	CStdString sGrade;
	pNode->GetChildValue( "Grade", sGrade );
	int iGrade = GRADE_FAILED;
	// A grade may be stored as a number or as a name. A text with a sign, such as "-1", isn't all
	// digits and is looked up as a name.
	const bool bDigits = !sGrade.empty() && sGrade.find_first_not_of( "0123456789" ) == CStdString::npos;
	if( bDigits )
	{
		if( !ParseInt( sGrade, iGrade ) )
			iGrade = GRADE_FAILED;
	}
	else
		iGrade = StringToGrade( sGrade );
	// Keeps the result inside the real grades whichever way it was read: with 20 as Failed, a
	// stored 25 becomes 20.
	m_Grade = (Grade) clamp( iGrade, (int) GRADE_TIER01, (int) GRADE_FAILED );
	GetChildInt( pNode, "Score", m_iScore );
	GetChildFloat( pNode, "PercentDP", m_fPercentDP );
	GetChildFloat( pNode, "SurviveSeconds", m_fSurviveSeconds );
	pNode->GetChildValue( "Modifiers", m_sModifiers );
	pNode->GetChildValue( "DateTime", m_DateTime );
	pNode->GetChildValue( "PlayerGuid", m_sPlayerGuid );
	pNode->GetChildValue( "MachineGuid", m_sMachineGuid );
	GetChildInt( pNode, "ProductID", m_iProductID );
	if( const XmlNode *pTaps = pNode->GetChild( "TapNoteScores" ) )
		for( int i = 0; i < NUM_TAP_NOTE_SCORES; ++i )
			GetChildInt( pTaps, TapNoteScoreToString( (TapNoteScore) i ), m_iTapNoteScores[i] );
	if( const XmlNode *pHolds = pNode->GetChild( "HoldNoteScores" ) )
		for( int i = 0; i < NUM_HOLD_NOTE_SCORES; ++i )
			GetChildInt( pHolds, HoldNoteScoreToString( (HoldNoteScore) i ), m_iHoldNoteScores[i] );
	// Filters a local copy first, so the record never holds an unusable value. The test for finite
	// numbers is needed beside the limit, because NaN compares false with everything and would
	// pass the second test alone.
	if( const XmlNode *pRadar = pNode->GetChild( "RadarValues" ) )
	{
		RadarValues rv;
		rv.LoadFromNode( pRadar );
		for( int i = 0; i < NUM_RADAR_CATEGORIES; ++i )
			if( !std::isfinite( rv.m_fValues[i] ) || std::fabs( rv.m_fValues[i] ) > 3.0e38f )
				rv.m_fValues[i] = 0;
		m_RadarValues = rv;
	}
	GetChildFloat( pNode, "LifeRemainingSeconds", m_fLifeRemainingSeconds );
}

namespace
{
// Each getter pushes one value and returns 1, the number of results Lua expects. The name is
// passed on raw, so a script may see a marker and can ask IsFillInMarker about it.
int GetName( HighScore *p, lua_State *L ) { lua_pushstring( L, p->m_sName.c_str() ); return 1; }
int GetScore( HighScore *p, lua_State *L ) { lua_pushnumber( L, p->m_iScore ); return 1; }
int GetPercentDP( HighScore *p, lua_State *L ) { lua_pushnumber( L, p->m_fPercentDP ); return 1; }
int GetDate( HighScore *p, lua_State *L ) { lua_pushstring( L, p->m_DateTime.GetString().c_str() ); return 1; }
int GetModifiers( HighScore *p, lua_State *L ) { lua_pushstring( L, p->m_sModifiers.c_str() ); return 1; }
int GetSurvivalSeconds( HighScore *p, lua_State *L ) { lua_pushnumber( L, p->m_fSurviveSeconds ); return 1; }
int IsFillInMarker( HighScore *p, lua_State *L ) { lua_pushboolean( L, p->IsFillInMarker() ); return 1; }
const LuaMethod<HighScore> g_HighScoreMethods[] =
{
	{ "GetName", GetName }, { "GetScore", GetScore }, { "GetPercentDP", GetPercentDP },
	{ "GetDate", GetDate }, { "GetModifiers", GetModifiers },
	{ "GetSurvivalSeconds", GetSurvivalSeconds }, { "IsFillInMarker", IsFillInMarker },
	{ nullptr, nullptr }
};
}
REGISTER_LUA_CLASS( HighScore, g_HighScoreMethods )
