;;; org_agenda_days.el --- what org-agenda lists from a folder of org notes
;; Usage: emacs --batch -Q -l org_agenda_days.el FOLDER FIRST DAYS
;; Makes every .org file under FOLDER an agenda file and prints, for each of
;; DAYS days from FIRST (YYYY-MM-DD), one line per entry the agenda lists on
;; that day for its active timestamps:
;; DATE<TAB>FILE<TAB>TEXT<TAB>TIME, FILE relative to FOLDER, TEXT the entry's
;; text without its timestamp, TIME its time of day ("9:30-10:00") or "".
;; Then, for every file, "title<TAB>FILE<TAB>TITLE" with its #+TITLE, and
;; "link<TAB>FILE<TAB>PATH<TAB>0/1" for each file: link, 1 when the file
;; it names exists.
(require 'org)
(require 'org-agenda)
(require 'org-element)
(let* ((folder (file-name-as-directory (expand-file-name (nth 0 command-line-args-left))))
       (first (nth 1 command-line-args-left))
       (count (string-to-number (nth 2 command-line-args-left)))
       (files (sort (directory-files-recursively folder "\\.org\\'") #'string<))
       (start (encode-time (parse-time-string (concat first " 12:00:00")))))
  (setq org-agenda-files files)
  (dotimes (i count)
    (let* ((time (decode-time (time-add start (* i 86400))))
           (date (list (decoded-time-month time) (decoded-time-day time)
                       (decoded-time-year time))))
      (dolist (file files)
        (dolist (entry (org-agenda-get-day-entries file date :timestamp))
          (princ (format "%04d-%02d-%02d\t%s\t%s\t%s\n" (nth 2 date) (nth 0 date) (nth 1 date)
                         (file-relative-name file folder)
                         (string-trim (substring-no-properties
                                       (or (get-text-property 0 'txt entry) "")))
                         (or (get-text-property 0 'time entry) "")))))))
  (dolist (file files)
    (with-temp-buffer
      (insert-file-contents file)
      (org-mode)
      (let ((tree (org-element-parse-buffer))
            (name (file-relative-name file folder)))
        (org-element-map tree 'keyword
          (lambda (keyword)
            (when (equal (org-element-property :key keyword) "TITLE")
              (princ (format "title\t%s\t%s\n" name (org-element-property :value keyword))))))
        (org-element-map tree 'link
          (lambda (link)
            (when (equal (org-element-property :type link) "file")
              (let ((path (org-element-property :path link)))
                (princ (format "link\t%s\t%s\t%d\n" name path
                               (if (file-exists-p (expand-file-name path (file-name-directory file)))
                                   1 0)))))))))))
