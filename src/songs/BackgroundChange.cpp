#include "core/global.h"
#include "songs/BackgroundChange.h"
#include "config/XmlFile.h"
#include <algorithm>
#include <tuple>

const CStdString BACKGROUND_EFFECTS_FOLDER = "BackgroundEffects/";
const CStdString BACKGROUND_TRANSITIONS_FOLDER = "BackgroundTransitions/";
const CStdString BG_ANIMATIONS_FOLDER = "BGAnimations/";
const CStdString RANDOM_MOVIES_FOLDER = "RandomMovies/";
const CStdString RANDOM_BACKGROUND_NAME = "-random-";
const CStdString NO_SONG_BACKGROUND_NAME = "-nosongbg-";
const CStdString SONG_BACKGROUND_NAME = "songbackground";
const CStdString EFFECT_UPPER_LEFT = "UpperLeft";
const CStdString EFFECT_CENTERED = "Centered";
const CStdString EFFECT_STRETCH_NORMAL = "StretchNormal";
const CStdString EFFECT_STRETCH_NO_LOOP = "StretchNoLoop";
const CStdString EFFECT_STRETCH_REWIND = "StretchRewind";
const CStdString TRANSITION_CROSS_FADE = "CrossFade";

static std::tuple<const std::string &, const std::string &, const std::string &, const std::string &, const std::string &>
	Fields( const BackgroundDef &d )
{
	return std::tie( d.m_sEffect, d.m_sFile1, d.m_sFile2, d.m_sColor1, d.m_sColor2 );
}

bool BackgroundDef::operator==( const BackgroundDef &other ) const { return Fields( *this ) == Fields( other ); }
bool BackgroundDef::operator<( const BackgroundDef &other ) const { return Fields( *this ) < Fields( other ); }

XmlNode *BackgroundDef::CreateNode() const
{
	XmlNode *pNode = new XmlNode( "BackgroundDef" );
	const std::pair<const char *, const CStdString *> aAttrs[] = {
		{ "Effect", &m_sEffect }, { "File1", &m_sFile1 }, { "File2", &m_sFile2 },
		{ "Color1", &m_sColor1 }, { "Color2", &m_sColor2 } };
	for( const auto &a : aAttrs )
		if( !a.second->empty() )
			pNode->AppendAttr( a.first, *a.second );
	return pNode;
}

BackgroundChange::BackgroundChange( float fStartBeat, const CStdString &sFile1, const CStdString &sFile2,
	float fRate, const CStdString &sEffect, const CStdString &sTransition ):
	m_fStartBeat( fStartBeat ), m_fRate( fRate ), m_sTransition( sTransition )
{
	m_def.m_sFile1 = sFile1;
	m_def.m_sFile2 = sFile2;
	m_def.m_sEffect = sEffect;
}

bool BackgroundChange::operator==( const BackgroundChange &other ) const
{
	return m_def == other.m_def && m_fStartBeat == other.m_fStartBeat &&
		m_fRate == other.m_fRate && m_sTransition == other.m_sTransition;
}

void SortBackgroundChanges( std::vector<BackgroundChange> &vChanges )
{
	std::stable_sort( vChanges.begin(), vChanges.end(),
		[]( const BackgroundChange &a, const BackgroundChange &b ) { return a.m_fStartBeat < b.m_fStartBeat; } );
}
