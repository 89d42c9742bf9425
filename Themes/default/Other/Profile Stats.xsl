<?xml version="1.0" encoding="UTF-8" ?>
<!-- Shows a profile's Stats.xml as a web page. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
<xsl:include href="Common.xsl"/>
<xsl:output method="html" encoding="UTF-8"/>

<xsl:template match="/Stats">
	<html>
		<xsl:call-template name="PageHead">
			<xsl:with-param name="title" select="GeneralData/DisplayName"/>
		</xsl:call-template>
		<body>
			<h1><xsl:value-of select="GeneralData/DisplayName"/></h1>
			<xsl:apply-templates select="GeneralData"/>
			<xsl:apply-templates select="SongScores"/>
			<xsl:apply-templates select="CourseScores"/>
			<xsl:apply-templates select="CalorieData"/>
		</body>
	</html>
</xsl:template>

<xsl:template match="GeneralData">
	<h2>General</h2>
	<table>
		<tr><th>Total plays</th><td><xsl:value-of select="TotalPlays"/></td></tr>
		<tr><th>Play time (s)</th><td><xsl:value-of select="TotalPlaySeconds"/></td></tr>
		<tr><th>Gameplay time (s)</th><td><xsl:value-of select="TotalGameplaySeconds"/></td></tr>
		<tr><th>Songs played</th><td><xsl:value-of select="NumTotalSongsPlayed"/></td></tr>
		<tr><th>Calories burned</th><td><xsl:value-of select="format-number(TotalCaloriesBurned, '0.0')"/></td></tr>
		<tr><th>Taps and holds</th><td><xsl:value-of select="TotalTapsAndHolds"/></td></tr>
		<tr><th>Last played</th><td><xsl:value-of select="LastPlayedDate"/></td></tr>
	</table>
</xsl:template>

<xsl:template match="SongScores">
	<h2>Songs</h2>
	<xsl:for-each select="Song">
		<h3><xsl:value-of select="@Dir"/></h3>
		<xsl:for-each select="Steps">
			<p><xsl:value-of select="@StepsType"/>, <xsl:value-of select="@Difficulty"/>:
				played <xsl:value-of select="HighScoreList/NumTimesPlayed"/> times</p>
			<table>
				<xsl:call-template name="HighScoreHeader"/>
				<xsl:call-template name="HighScoreRows"><xsl:with-param name="list" select="HighScoreList"/></xsl:call-template>
			</table>
		</xsl:for-each>
	</xsl:for-each>
</xsl:template>

<xsl:template match="CourseScores">
	<h2>Courses</h2>
	<xsl:for-each select="Course">
		<h3><xsl:value-of select="@Path"/><xsl:value-of select="@FullTitle"/></h3>
		<xsl:for-each select="Trail">
			<p><xsl:value-of select="@StepsType"/>, <xsl:value-of select="@CourseDifficulty"/>:
				played <xsl:value-of select="HighScoreList/NumTimesPlayed"/> times</p>
			<table>
				<xsl:call-template name="HighScoreHeader"/>
				<xsl:call-template name="HighScoreRows"><xsl:with-param name="list" select="HighScoreList"/></xsl:call-template>
			</table>
		</xsl:for-each>
	</xsl:for-each>
</xsl:template>

<xsl:template match="CalorieData">
	<h2>Calories by day</h2>
	<table>
		<tr><th>Date</th><th>Calories</th></tr>
		<xsl:for-each select="CaloriesBurned">
			<tr><td><xsl:value-of select="@Date"/></td><td><xsl:value-of select="format-number(., '0.0')"/></td></tr>
		</xsl:for-each>
	</table>
</xsl:template>

</xsl:stylesheet>
