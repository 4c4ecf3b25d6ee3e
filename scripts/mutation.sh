#!/usr/bin/env bash
# Plants faults in the invoice's code one at a time and runs the invoice model test against each
# (tests/invoicing/tst_FacturaModel.cpp): a line per plant, caught (the sequence, its seed and the
# step that told) or missed. Not part of ./test.sh; run it after changing the invoice's pricing,
# posting or windows, or the model test, and keep every plant caught.
#
#   scripts/mutation.sh                 every plant
#   scripts/mutation.sh NAME...         the plants named
#   scripts/mutation.sh --list          the plants and what each one breaks
#
# The tree is copied (tracked and new files, as they stand) into build-mutation/tree, or into
# TOLVANIX_MUTATION_DIR, and built there once in the test build's configuration through ccache;
# a plant then rebuilds one file and relinks the test. Each plant is one text of a file replaced
# by another; a text no longer found fails the run with "plant did not apply", so a plant never
# passes silently when its code moved. The model test first runs on the copy as it stands and must
# pass there; with TOLVANIX_MUTATION_ANYWAY=1 the plants run even when it does not (a fault the tree
# still has), and a plant counts as caught only where the test tells it before that fault.
# Exit status: 0 when every plant was caught.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=${TOLVANIX_MUTATION_DIR:-$root/build-mutation}
copy=$work/tree
build=$copy/build-test
target=invoicing_tst_FacturaModel
jobs=${TOLVANIX_MUTATION_JOBS:-3}

# The plants: name, file, the text it replaces, the text it puts, and what goes wrong. Texts match
# whatever white space stands between their words.
plants=()
plant() { plants+=("$1"$'\x1f'"$2"$'\x1f'"$3"$'\x1f'"$4"$'\x1f'"$5"); }

plant rate-cut src/business/cBLLFacturaImportPret.cpp \
    'p.PretTFT = laBan(ExactDecimal(valoare) * ExactDecimal(curs));' \
    'p.PretTFT = laBan(ExactDecimal(valoare) * ExactDecimal(Currency::fromDouble(curs)));' \
    "a tariff line's value in the currency converted at the rate cut to 4 decimals"
plant assistance-in-lei src/business/cBLLFacturaImportLinii.cpp \
    'suma(QStringLiteral("n.Asistenta, coalesce(n.HDAsistenta, 1) AND NOT %1, 1").arg(lei("n.ID_Deviza")));' \
    'suma(QStringLiteral("n.Asistenta, 0, 1"));' \
    "a note's assistance fee loses its currency mark: billed in lei"
plant assistance-mark-ignored src/business/cBLLFacturaImportLinii.cpp \
    'suma(QStringLiteral("n.Asistenta, coalesce(n.HDAsistenta, 1) AND NOT %1, 1").arg(lei("n.ID_Deviza")));' \
    'suma(QStringLiteral("n.Asistenta, NOT %1, 1").arg(lei("n.ID_Deviza")));' \
    "a note's assistance fee in lei converted because its note is in a currency"
plant negru-unsigned src/business/cBLLFacturaImportPostare.cpp \
    'ExactDecimal::quotient(suma, rata, rotunjit ? 2 : 4, VbMath::RoundMode::HalfEven)' \
    'ExactDecimal::quotient(negru ? -suma : suma, rata, rotunjit ? 2 : 4, VbMath::RoundMode::HalfEven)' \
    'a "Negru" storno posts its currency amounts unsigned'
plant tariff-reprices-nothing src/business/cBLLFacturaImportLinii.cpp \
    'const bool tarifNou = antet.tarif != vechi.tarif;' \
    'const bool tarifNou = false;' \
    'a new tariff saved on the invoice prices no line again'
plant quantity-reprices-currency-price src/business/cBLLFacturaImportPret.cpp \
    'return regula == Regula::Valuta || regula == Regula::Lei ? regula : Regula::Tarif;' \
    'return regula == Regula::Lei ? regula : Regula::Tarif;' \
    'a quantity typed on a line with a currency price prices it from the tariff'
plant currency-change-skips-flat-fees src/business/cBLLFacturaImportLinii.cpp \
    '"AND %1)") .arg(cBLLFacturaImport::sqlInValuta(QStringLiteral("d"))),' \
    '"AND %1 AND NOT (upper(trim(d.RegulaPret)) = '"'TARIF'"' AND d.PretValutaFT = d.ValoareValuta))").arg(cBLLFacturaImport::sqlInValuta(QStringLiteral("d"))),' \
    "the refusal of a new currency misses a tariff line billed at its whole value in the currency (a flat fee)"
plant emptied-rate-sees-only-currency-prices src/business/cBLLFacturaImportLinii.cpp \
    '.arg(lei("f.ID_Deviza"), cBLLFacturaImport::sqlInValuta(QStringLiteral("d"))),' \
    ".arg(lei(\"f.ID_Deviza\"), QStringLiteral(\"upper(trim(d.RegulaPret)) = 'VALUTA'\")),"  \
    'the refusal of an emptied rate sees only lines with a currency price, not tariff lines in it'
plant rate-reprices-only-currency-prices src/business/cBLLFacturaImportLinii.cpp \
    'if (!dinTarif && !(cursNou && inValuta(r, valoareValuta)))' \
    'if (!dinTarif && !(cursNou && r == Regula::Valuta))' \
    'a corrected rate prices again only the lines with a currency price, not tariff lines in it'
plant declarations-in-lei src/business/cBLLFacturaImportLinii.cpp \
    'QStringLiteral("d.Valoare, NOT %1, d.NrArticole").arg(lei("d.ID_Deviza"))' \
    'QStringLiteral("d.Valoare, 0, d.NrArticole")' \
    "a note's customs declarations in a currency billed as lei"
plant intermediary-in-lei src/business/cBLLFacturaImportLinii.cpp \
    'QStringLiteral("SELECT o.ValoareIntermediar, NOT %1, 1, coalesce(t.PlatesteTVA, 0)") .arg(lei("o.ID_DevizaIntermediar"))' \
    'QStringLiteral("SELECT o.ValoareIntermediar, 0, 1, coalesce(t.PlatesteTVA, 0)")' \
    "what the intermediary paid in a currency billed as lei"
plant commission-in-lei src/business/cBLLFacturaImportLinii.cpp \
    'QStringLiteral("n.Comision, n.HDComision AND NOT %1, f.CantMax").arg(lei("n.ID_Deviza"))' \
    'QStringLiteral("n.Comision, 0, f.CantMax")' \
    "the commission on a base in a currency computed on the base as lei"
plant untick-zeroes-currency-price src/invoicing/frmFacturaImportLinii.cpp \
    'grdDetalii->column(QStringLiteral("PretValutaFT")).setLocked(!on);' \
    'grdDetalii->column(QStringLiteral("PretValutaFT")).setLocked(!on); if (!on && grdDetalii->rowCount() > 0 && !grdDetalii->isNewRowLine()) grdDetalii->column(QStringLiteral("PretValutaFT")).setValue(Value(0));' \
    'unticking "Deviza" writes 0 into the "Pret Valuta" of the line the grid stands on'
plant save-writes-row-first src/invoicing/frmFacturaImport.cpp \
    'void frmFacturaImport::cmdSalvare_Click()
{' \
    'void frmFacturaImport::cmdSalvare_Click()
{
    if (!rsDetalii.isNone() && !grdDetalii->updateRow())
        return;' \
    "\"Salvare\" writes the grid's row before the header's checks, which may refuse"
plant typed-quantity-in-single-precision src/business/cBLLFacturaImportRanduri.cpp \
    'l.Cant = blank(cant) ? 0.0 : cant.toDouble();' \
    'l.Cant = blank(cant) ? 0.0 : double(float(cant.toDouble()));' \
    "a quantity typed on a line held in single precision before the tariff prices it"
plant stored-quantity-in-single-precision src/business/cBLLFacturaImportLinii.cpp \
    'l.Cant = cant.isNull() || isEmptyText(cant) ? 0.0 : cant.toDouble();' \
    'l.Cant = cant.isNull() || isEmptyText(cant) ? 0.0 : double(float(cant.toDouble()));' \
    "a line's stored quantity read in single precision when a new tariff prices it again"

field() {
    local IFS=$'\x1f' parts
    read -r -d '' -a parts <<<"$1" || true
    local f=${parts[$2]}
    printf '%s' "${f%$'\n'}"
}

if [[ ${1:-} == --list ]]; then
    for p in "${plants[@]}"; do
        printf '%-40s %s\n' "$(field "$p" 0)" "$(field "$p" 4)"
    done
    exit 0
fi
chosen=("$@")
for name in "${chosen[@]}"; do
    found=0
    for p in "${plants[@]}"; do [[ $(field "$p" 0) == "$name" ]] && found=1; done
    ((found)) || { echo "no plant named $name (scripts/mutation.sh --list)" >&2; exit 2; }
done

# The copy: every tracked and new file of the tree as it stands, only changed files written (a
# file written keeps the build of the rest), files gone from the tree removed.
sync_copy() {
    mkdir -p "$copy"
    local list=$work/files
    (cd "$root" && git ls-files -z --cached --others --exclude-standard) | tr '\0' '\n' >"$list"
    while IFS= read -r f; do
        [[ -f $root/$f ]] || continue
        if ! cmp -s "$root/$f" "$copy/$f"; then
            mkdir -p "$(dirname "$copy/$f")"
            cp -p "$root/$f" "$copy/$f"
            touch "$copy/$f"
        fi
    done <"$list"
    (cd "$copy" && find . -path ./build-test -prune -o -type f -print) | sed 's|^\./||' | sort >"$work/copied"
    sort "$list" | comm -23 "$work/copied" - | while IFS= read -r f; do rm -f "$copy/$f"; done
}

# A text replaced in a copy's file, white space between its words matched loosely; it must be
# found exactly once.
apply_plant() {
    local file=$1 from=$2 into=$3
    FROM=$from INTO=$into perl -0777 -i -pe '
        BEGIN { $re = join("\\s*", map { quotemeta } split(/\s+/, $ENV{FROM} =~ s/^\s+|\s+$//gr)); }
        $n = () = /$re/g;
        if ($n != 1) { print STDERR "found $n times\n"; exit 3; }
        s/$re/$ENV{INTO}/;
    ' "$copy/$file"
}

restore() { [[ -n ${1:-} ]] && cp "$root/$1" "$copy/$1" && touch "$copy/$1"; }

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    # Paths inside the copy hashed as relative ones: the copy hits what the tree's own build cached.
    export CCACHE_BASEDIR=$copy
fi

build_target() { cmake --build "$build" --target "$target" -j "$jobs" >"$work/build.log" 2>&1; }

# The test's first difference as "sequence N (...), seed S, step K: ...", or its failure.
run_model() {
    local log=$work/run.log
    local status=0
    (cd "$build/tests" && TOLVANIX_MODEL_FIRST=1 QT_QPA_PLATFORM=offscreen \
        LSAN_OPTIONS=suppressions=$copy/tests/support/lsan.supp ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 timeout 900 "./$target" sequences) >"$log" 2>&1 || status=$?
    if ((status == 0)); then
        echo "passed"
        return
    fi
    local first
    first=$(perl -ne 'if (/sequence (\d+) \((built: [^,]*, repetition \d+|random), seed (\d+);.*?\), step (\d+): (.*)/) {
                        print "sequence $1 ($2), seed $3, step $4: " . substr($5, 0, 110); exit }' "$log")
    if [[ -n $first ]]; then
        echo "$first"
    else
        echo "failed: $(grep -m1 -E 'FAIL!|ERROR|Sanitizer|runtime error' "$log" | cut -c1-140)"
    fi
}

started=$(date +%s)
echo "copying the tree into $copy"
sync_copy
if [[ ! -f $build/build.ninja ]]; then
    cmake -S "$copy" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVANIX_SANITIZE=ON -DTOLVANIX_BENCH=OFF \
        "${launcher[@]}" >"$work/configure.log" 2>&1 || { echo "configure failed: $work/configure.log"; exit 1; }
fi
echo "building $target in the copy"
build_target || { echo "the copy does not build: $work/build.log"; exit 1; }
# Where a first difference stands: its sequence and step.
where() { perl -ne 'print "$1 $2" if /^sequence (\d+) .*?, step (\d+):/' <<<"$1"; }
# Whether the plant's first difference comes before the control's, or tells another one there.
before_control() {
    [[ $control == passed ]] && return 0
    local p c
    read -r -a p <<<"$(where "$1")"
    read -r -a c <<<"$(where "$control")"
    ((${#p[@]} == 2 && ${#c[@]} == 2)) || return 1
    ((p[0] < c[0] || (p[0] == c[0] && p[1] < c[1]))) && return 0
    ((p[0] == c[0] && p[1] == c[1])) && [[ ${1#*: } != "${control#*: }" ]]
}
control=$(run_model)
if [[ $control != passed ]]; then
    echo "control (no plant): the model test fails on the tree as it stands: $control"
    if [[ ${TOLVANIX_MUTATION_ANYWAY:-0} != 1 ]]; then
        echo "log: $work/run.log"
        exit 1
    fi
else
    echo "control (no plant): passes"
fi

planted=
trap 'restore "$planted"' EXIT
missed=0
for p in "${plants[@]}"; do
    name=$(field "$p" 0) file=$(field "$p" 1) from=$(field "$p" 2) into=$(field "$p" 3)
    if ((${#chosen[@]})); then
        [[ " ${chosen[*]} " == *" $name "* ]] || continue
    fi
    t0=$(date +%s)
    planted=$file
    if ! apply_plant "$file" "$from" "$into" 2>"$work/plant.log"; then
        printf '%-40s plant did not apply: its text is not found once in %s (%s)\n' "$name" "$file" "$(cat "$work/plant.log")"
        restore "$file"
        planted=
        missed=$((missed + 1))
        continue
    fi
    if ! build_target; then
        if grep -qE 'Werror=deprecated-declarations|attempt to use poisoned|use of deleted function' "$work/build.log"; then
            result="caught by the build: $(grep -m1 -E 'error:' "$work/build.log" | sed 's/.*error: //' | cut -c1-100)"
        else
            result="plant did not build: $(grep -m1 -E 'error' "$work/build.log" | cut -c1-120)"
            missed=$((missed + 1))
        fi
    else
        outcome=$(run_model)
        if [[ $outcome == passed ]]; then
            result=missed
            missed=$((missed + 1))
        elif before_control "$outcome"; then
            result="caught: $outcome"
        else
            result="not told apart from the tree's own fault: $outcome"
            missed=$((missed + 1))
        fi
    fi
    printf '%-40s %s (%ss)\n' "$name" "$result" "$(($(date +%s) - t0))"
    restore "$file"
    planted=
done
build_target || true
echo "$(( ${#chosen[@]} ? ${#chosen[@]} : ${#plants[@]} )) plants, $missed missed or not applied, in $(($(date +%s) - started))s"
((missed == 0))
